/*
 * Merges the filter-accepted records of several BAM files into one stream. The composite reader
 * opens a filtered indexed reader for each distinct file name, in sorted order. It pre-reads each
 * reader's first accepted record into a queue and fails if any file lacks its ZQI index. GetNext
 * hands out the front record and refills it from the same reader. ZqiFilterQuery wraps the
 * composite reader for a dataset's BAM files, building the filter from the dataset when none is
 * given.
 */
#include "index/ZqiFilterQuery.h"

#include <set>
#include <utility>
#include <stdexcept>

#include "dataset/DataSet.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace BAM {
namespace {

std::vector<std::string> BamFilenames(const DataSet& dataset)
{
    std::vector<std::string> names;
    for (const auto& file : dataset.BamFiles()) names.push_back(file.Filename());
    return names;
}

}  // namespace

ZqiFilterCompositeBamReader::ZqiFilterCompositeBamReader(const ZqiFilter& filter,
                                                         const std::vector<std::string>& filenames)
    : filenames_{filenames}
{
    // The set drops duplicate names, so a file listed twice is read once, and orders the rest
    // byte-wise: for names b.bam and a.bam, a.bam is queued and read first.
    const std::set<std::string> ordered{filenames.begin(), filenames.end()};
    std::vector<std::string> missingIndex;
    for (const auto& name : ordered) {
        BamFile file{name};
        if (!file.HasZqiFile()) {
            missingIndex.push_back(name);
            continue;
        }
        internal::ZqiReaderItem item;
        item.reader = std::make_unique<ZqiIndexedBamReader>(filter, std::move(file));
        // A file whose reader yields no accepted record is never queued and adds nothing to the
        // read count below.
        if (item.reader->GetNext(item.record)) queue_.push_back(std::move(item));
    }

    // Every file is checked before failing, so the message names all files without an index, not
    // just the first.
    if (!missingIndex.empty()) {
        std::string message =
            "failed to open ZqiFilterCompositeBamReader because the following files are missing "
            "a ZQI file:\n";
        for (const auto& name : missingIndex) message += "  " + Utility::QuotedPath(name) + "\n";
        throw std::runtime_error{message};
    }

    for (const auto& item : queue_) {
        // The cast holds because each queued reader was made as a ZqiIndexedBamReader above.
        numReads_ += static_cast<const ZqiIndexedBamReader&>(*item.reader).NumReads();
    }
}

bool ZqiFilterCompositeBamReader::GetNext(BamRecord& record)
{
    if (queue_.empty()) return false;
    internal::ZqiReaderItem item = std::move(queue_.front());
    queue_.pop_front();
    // Swapped rather than moved: a moved-from record holds no record data
    // and must not be read into again.
    std::swap(record, item.record);
    // Putting the item back at the front rather than the back keeps reading the same file until it
    // runs out, which gives file-by-file order.
    if (item.reader->GetNext(item.record)) queue_.push_front(std::move(item));
    return true;
}

ZqiFilterQuery::ZqiFilterQuery(const ZqiFilter& filter, const DataSet& dataset)
    : reader_{std::make_unique<ZqiFilterCompositeBamReader>(filter, BamFilenames(dataset))}
{}

ZqiFilterQuery::ZqiFilterQuery(const DataSet& dataset)
    : ZqiFilterQuery{ZqiFilter::FromDataSet(dataset), dataset}
{}

ZqiFilterQuery::~ZqiFilterQuery() = default;

bool ZqiFilterQuery::GetNext(BamRecord& record) { return reader_->GetNext(record); }

uint32_t ZqiFilterQuery::NumReads() const { return reader_->NumReads(); }

}  // namespace BAM
}  // namespace Zorvik
