/*
 * Lists the sequence names of the reference and builds the windows that consensus runs over,
 * reading sequences from the FASTA files found through settings.ReferenceFile. Without regions,
 * each whole sequence becomes a window; with regions, only sequences named in them contribute, one
 * window per merged region. When split is set, each window is cut into fixed-width pieces. Windows
 * come out in the order the query yields sequences, then by region start.
 */
#include "window/ReferenceWindows.h"

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "dataset/DataSet.h"
#include "query/FastaSequenceQuery.h"
#include "utility/BoundedText.h"
#include "window/IntervalLists.h"

namespace Zorvik {
namespace Consensus {
namespace {

// The dataset is only needed to find the FASTA files; it goes as soon as
// the query has opened them.
std::unique_ptr<Zorvik::BAM::FastaSequenceQuery> ReferenceQuery(
    const WindowConsensusSettings& settings)
{
    const Zorvik::BAM::DataSet dataset{settings.ReferenceFile};
    return std::make_unique<Zorvik::BAM::FastaSequenceQuery>(dataset);
}

using RegionMap = std::map<std::string, std::vector<Data::Interval>>;

// The regions by sequence name, each list sorted by start, with regions
// that share positions merged. Regions that only touch stay apart.
RegionMap MergedRegions(const std::vector<ReferenceWindow>& regions)
{
    RegionMap byName;
    for (const auto& region : regions) {
        // Empty regions (end equal to start) are accepted; only reversed ones are refused, with
        // the name passed through Utility::BoundedText.
        if (region.End() < region.Start()) {
            std::ostringstream message;
            message << "region " << Utility::BoundedText(region.Name) << ' ' << region.Interval
                    << " ends before it starts";
            throw std::invalid_argument{message.str()};
        }
        // Regions are grouped by name, so their order in the settings does not matter.
        byName[region.Name].push_back(region.Interval);
    }
    for (auto& entry : byName) {
        std::vector<Data::Interval>& intervals = entry.second;
        SortIntervals(intervals);
        std::vector<Data::Interval> merged;
        for (const auto& interval : intervals) {
            // Strict < keeps touching regions [0, 10) and [10, 20) apart. Overlapping [0, 10) and
            // [5, 20) become [0, 20), and std::max keeps [0, 50) when [10, 20) lies inside it.
            if (!merged.empty() && interval.Left() < merged.back().Right()) {
                merged.back() = {merged.back().Left(),
                                 std::max(merged.back().Right(), interval.Right())};
            } else {
                merged.push_back(interval);
            }
        }
        intervals = std::move(merged);
    }
    return byName;
}

void AppendWindows(std::vector<ReferenceWindow>& windows, const std::string& name,
                   const Data::Interval& range, const bool split, const uint64_t width)
{
    if (!split) {
        windows.push_back({name, range});
        return;
    }
    // The pieces are cut at multiples of the width, not from the range's start.
    for (const auto& piece : FixedWidthWindows(range, width)) windows.push_back({name, piece});
}

}  // namespace

std::vector<std::string> ReferenceNames(const WindowConsensusSettings& settings)
{
    const auto query = ReferenceQuery(settings);
    std::vector<std::string> names;
    Zorvik::BAM::FastaSequence sequence;
    while (query->GetNext(sequence)) names.push_back(sequence.Name());
    return names;
}

std::vector<ReferenceWindow> ReferenceWindows(const WindowConsensusSettings& settings,
                                              const bool split)
{
    // Refused before any sequence is read: cutting divides by the width.
    if (split && settings.WindowWidth == 0) {
        throw std::invalid_argument{"window width must be at least 1, got 0"};
    }
    // Regions are checked and merged before the reference is opened, so a reversed region throws
    // before any sequence is read.
    const RegionMap regions = MergedRegions(settings.Regions);
    const auto query = ReferenceQuery(settings);
    std::vector<ReferenceWindow> windows;
    Zorvik::BAM::FastaSequence sequence;
    while (query->GetNext(sequence)) {
        if (settings.Regions.empty()) {
            const Data::Interval whole{0, sequence.Bases().size()};
            AppendWindows(windows, sequence.Name(), whole, split, settings.WindowWidth);
            continue;
        }
        const auto found = regions.find(sequence.Name());
        // Sequences without a region give no windows, and regions naming a sequence absent from
        // the reference are silently ignored.
        if (found == regions.end()) continue;
        for (const auto& region : found->second) {
            AppendWindows(windows, sequence.Name(), region, split, settings.WindowWidth);
        }
    }
    return windows;
}

}  // namespace Consensus
}  // namespace Zorvik
