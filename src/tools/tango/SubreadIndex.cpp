/*
 * Loads each subread file's .zqi index once, together with a row table sorted by hole number, and
 * answers each cluster's fetch by binary search in that table. AcceptedRows finds the rows of
 * every member's hole number, keeps those that the member's movie-and-hole filter accepts, and
 * returns them sorted without duplicates. Fetch reads those rows file by file with an indexed
 * reader and checks each subread's "sn" tag. After the constructor, Fetch only reads files_.
 */
#include "tango/SubreadIndex.h"

#include <algorithm>
#include <string>
#include <vector>

#include <boost/variant/get.hpp>

#include "index/Compare.h"
#include "index/ZqiBamMatch.h"
#include "index/ZqiFilter.h"
#include "index/ZqiFilterTypes.h"
#include "index/ZqiIndexedBamReader.h"
#include "record/Tag.h"
#include "tango/ClusterInputError.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace Tango {

namespace {

// The engine takes one signal-to-noise ratio per channel (A, C, G, T) from
// tag "sn"; anything less would be read past its end.
void CheckSignalToNoise(const BAM::BamRecord& subread, const std::string& file)
{
    const std::string where = "Invalid subread input. Subread " +
                              Utility::BoundedText(subread.FullName()) + " in " +
                              Utility::QuotedPath(file) + ": tag sn (signal-to-noise ratios) ";
    // The checks run in order (presence, then type, then count), so boost::get below only runs on
    // a float array.
    if (!subread.HasSignalToNoise()) throw ClusterInputError{where + "is missing"};
    const BAM::Tag tag = subread.Impl().TagValue("sn");
    if (tag.Type() != BAM::TagType::FLOAT_ARRAY)
        throw ClusterInputError{where + "must be an array of floating-point numbers"};
    const size_t count = boost::get<std::vector<float>>(tag.Data()).size();
    // More than four values pass; only the first four are the channels the engine takes.
    if (count < 4)
        throw ClusterInputError{where + "holds " + std::to_string(count) +
                                " values instead of one for each of the channels A, C, G, T"};
}

}  // namespace

SubreadIndex::SubreadIndex(const BAM::DataSet& subreads)
{
    for (auto& bam : subreads.BamFiles()) {
        auto index = std::make_shared<const BAM::ZqiRawData>(bam.ZqiFilename());
        // Once here: the readers of every fetch share the index unchecked.
        BAM::CheckZqiMatchesBam(*index, bam);
        std::vector<std::pair<int32_t, uint32_t>> rows;
        const auto& holes = index->BasicData().holeNumber;
        rows.reserve(index->NumReads());
        // at() throws if the hole-number column is shorter than NumReads.
        for (uint32_t row = 0; row < index->NumReads(); ++row)
            rows.emplace_back(holes.at(row), row);
        // Pairs sort by hole number and then by row, so each hole's rows are contiguous and in
        // ascending row order.
        std::sort(rows.begin(), rows.end());
        files_.push_back(IndexedFile{std::move(bam), std::move(index), std::move(rows)});
    }
}

std::vector<uint64_t> SubreadIndex::AcceptedRows(const IndexedFile& file,
                                                 const std::vector<ZmwMember>& members) const
{
    std::vector<uint64_t> accepted;
    for (const auto& member : members) {
        // Row 0 is the smallest unsigned row, so this finds the first entry for the hole number.
        const auto first = std::lower_bound(file.RowsByHole.begin(), file.RowsByHole.end(),
                                            std::make_pair(member.HoleNumber, uint32_t{0}));
        if (first == file.RowsByHole.end() || first->first != member.HoleNumber) continue;
        // The molecule's own filter decides, so that a hole number of another
        // movie never slips in.
        const BAM::ZqiFilter filter = BAM::ZqiFilter::Intersection(
            {BAM::ZqiFilter{BAM::ZqiMovieNameFilter{member.MovieName, BAM::Compare::EQUAL}},
             BAM::ZqiFilter{BAM::ZqiZmwFilter{member.HoleNumber, BAM::Compare::EQUAL}}});
        // Walks the run of entries with this hole number, testing each row against the member's
        // filter.
        for (auto it = first; it != file.RowsByHole.end() && it->first == member.HoleNumber; ++it)
            if (filter.Accepts(*file.Index, it->second)) accepted.push_back(it->second);
    }
    // Two members naming the same molecule would add its rows twice; sorting and unique keep each
    // row once, in file order.
    std::sort(accepted.begin(), accepted.end());
    accepted.erase(std::unique(accepted.begin(), accepted.end()), accepted.end());
    return accepted;
}

std::vector<std::shared_ptr<BAM::BamRecord>> SubreadIndex::Fetch(
    const std::vector<ZmwMember>& members) const
{
    std::vector<std::shared_ptr<BAM::BamRecord>> subreads;
    for (const auto& file : files_) {
        const std::vector<uint64_t> rows = AcceptedRows(file, members);
        // A file holding none of the molecules is never opened.
        if (rows.empty()) continue;
        BAM::ZqiIndexedBamReader reader{file.Bam, file.Index, rows};
        BAM::BamRecord record;
        while (reader.GetNext(record)) {
            CheckSignalToNoise(record, file.Bam.Filename());
            // Each subread is copied into its own shared record, because record is overwritten by
            // the next GetNext.
            subreads.push_back(std::make_shared<BAM::BamRecord>(record));
        }
    }
    return subreads;
}

}  // namespace Tango
}  // namespace Zorvik
