#include "BamWriterPostIndex.h"

#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <utility>

#include "OutputSet.h"
#include "index/ZqiFile.h"
#include "io/BamFile.h"
#include "logging/Logging.h"
#include "utility/BoundedText.h"

namespace Zorvik {

namespace {
constexpr int IndexCompressionLevel = -1;
constexpr size_t IndexThreads = 4;
constexpr size_t WriterThreads = 4;
}  // namespace

BamWriterPostIndex::BamWriterPostIndex(std::string filename, const BAM::BamHeader& header)
    : writer_{std::make_unique<BAM::BamWriter>(filename, header, -1, WriterThreads,
                                               BAM::ComputeBins, true)}
    , filename_{std::move(filename)}
    , bamPath_{filename_}
    , indexPath_{filename_ + ".zqi"}
    , uncaughtAtStart_{std::uncaught_exceptions()}
{}

BamWriterPostIndex::BamWriterPostIndex(std::string filename, const BAM::BamHeader& header,
                                       Utility::OutputSet& outputs)
    : filename_{std::move(filename)}
    , outputs_{&outputs}
    , uncaughtAtStart_{std::uncaught_exceptions()}
{
    // Both names are taken before anything is written, so a name that
    // cannot be an output stops the run here.
    bamPath_ = outputs.AddFile(filename_);
    indexPath_ = outputs.AddFile(filename_ + ".zqi");
    // The set's temporary file already keeps the final name free of partial
    // data, so the writer needs no temporary file of its own.
    writer_ = std::make_unique<BAM::BamWriter>(bamPath_, header, -1, WriterThreads,
                                               BAM::ComputeBins, false);
}

void BamWriterPostIndex::Write(const BAM::BamRecord& record)
{
    try {
        writer_->Write(record);
    } catch (const std::exception& e) {
        // The compression threads do the writing, so the system's reason
        // for a failed write is not at hand here.
        const std::string what = e.what();
        const bool writeFailed = what == "could not write record";
        throw std::runtime_error{"Could not write BAM file " + Utility::QuotedPath(filename_) +
                                 ": " + what +
                                 (writeFailed ? " (disk full or file-size limit reached?)" : "")};
    }
}

void BamWriterPostIndex::Close()
{
    if (closed_) return;
    closed_ = true;
    // The BAM file must be complete before it can be reopened for indexing.
    try {
        writer_->Close();
        writer_.reset();
    } catch (const std::exception& e) {
        writer_.reset();
        throw std::runtime_error{"Could not write BAM file " + Utility::QuotedPath(filename_) +
                                 ": " + e.what()};
    }
    try {
        const BAM::BamFile file{bamPath_};
        BAM::ZqiFile::CreateForBam(file, indexPath_, IndexCompressionLevel, IndexThreads);
    } catch (const std::exception& e) {
        throw std::runtime_error{"Could not generate ZQI file for BAM file " +
                                 Utility::QuotedPath(filename_) + ": " + e.what()};
    }
    if (outputs_ != nullptr) {
        outputs_->Complete(filename_);
        outputs_->Complete(filename_ + ".zqi");
    }
}

BamWriterPostIndex::~BamWriterPostIndex()
{
    if (closed_) return;
    if (std::uncaught_exceptions() > uncaughtAtStart_) {
        // The run is failing: a truncated file under the final name would
        // pass for a finished output. The writer's own destructor drops its
        // temporary file when it goes away during unwinding, and an output
        // set removes its own.
        writer_.reset();
        return;
    }
    try {
        Close();
    } catch (const std::exception& e) {
        ZV_LOG_ERROR << e.what();
        ZV_LOG_FATAL << "Could not generate ZQI file for BAM file "
                     << Utility::QuotedPath(filename_);
        std::exit(EXIT_FAILURE);
    } catch (...) {
        ZV_LOG_FATAL << "Could not generate ZQI file for BAM file "
                     << Utility::QuotedPath(filename_);
        std::exit(EXIT_FAILURE);
    }
}

}  // namespace Zorvik
