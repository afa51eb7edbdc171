/*
 * Builds the index filter that picks a window's reads and turns the index rows it accepts into
 * reference intervals. WindowReadFilter combines four column tests into one intersection.
 * AcceptedReadIntervals scans every index row once, in row order. WindowReadIntervals sorts those
 * intervals, and IndexSpannedPartition passes them with the window's own interval to
 * SpannedPartition.
 */
#include "window/WindowReadFilter.h"

#include "index/ZqiFilterTypes.h"
#include "window/IntervalLists.h"

namespace Zorvik {
namespace Consensus {

using Zorvik::BAM::Compare;
using Zorvik::BAM::ZqiFilter;

ZqiFilter WindowReadFilter(const ReferenceWindow& window, const int32_t referenceId,
                           const uint8_t minMapQV)
{
    // The casts keep only the low 32 bits, so a window starting at 2^32 + 5 is compared as
    // position 5.
    const auto start = static_cast<uint32_t>(window.Start());
    const auto end = static_cast<uint32_t>(window.End());
    // Both position tests are strict: a read with tEnd equal to the window start, or tStart equal
    // to the window end, only touches the window and is rejected.
    return ZqiFilter::Intersection(
        {ZqiFilter{Zorvik::BAM::ZqiReferenceIdFilter{referenceId, Compare::EQUAL}},
         ZqiFilter{Zorvik::BAM::ZqiReferenceEndFilter{start, Compare::GREATER_THAN}},
         ZqiFilter{Zorvik::BAM::ZqiReferenceStartFilter{end, Compare::LESS_THAN}},
         ZqiFilter{Zorvik::BAM::ZqiMapQualityFilter{minMapQV, Compare::GREATER_THAN_EQUAL}}});
}

ZqiFilter WindowReadFilter(const ReferenceWindow& window, const int32_t referenceId,
                           const WindowConsensusContext& context)
{
    return WindowReadFilter(window, referenceId, context.Settings.MinMapQV);
}

std::vector<Data::Interval> AcceptedReadIntervals(const Zorvik::BAM::ZqiRawData& index,
                                                  const ZqiFilter& filter)
{
    const auto& mapped = index.MappedData();
    std::vector<Data::Interval> intervals;
    for (uint64_t row = 0; row < index.NumReads(); ++row) {
        // Rows come out in index order, so the intervals are not sorted yet.
        if (filter.Accepts(index, row)) {
            intervals.push_back({mapped.tStart.at(row), mapped.tEnd.at(row)});
        }
    }
    return intervals;
}

std::vector<Data::Interval> WindowReadIntervals(const Zorvik::BAM::ZqiRawData& index,
                                                const ReferenceWindow& window,
                                                const int32_t referenceId, const uint8_t minMapQV)
{
    std::vector<Data::Interval> intervals =
        AcceptedReadIntervals(index, WindowReadFilter(window, referenceId, minMapQV));
    // The list is sorted here, after the filtering, so only the accepted intervals are ordered
    // before they are partitioned.
    SortIntervals(intervals);
    return intervals;
}

std::vector<Data::Interval> IndexSpannedPartition(const Zorvik::BAM::ZqiRawData& index,
                                                  const ReferenceWindow& window,
                                                  const int32_t referenceId, const uint64_t k,
                                                  const uint8_t minMapQV)
{
    return SpannedPartition(window.Interval,
                            WindowReadIntervals(index, window, referenceId, minMapQV), k);
}

}  // namespace Consensus
}  // namespace Zorvik
