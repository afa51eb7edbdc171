#ifndef CONCORDIA_WINDOW_WINDOWREADFILTER_H
#define CONCORDIA_WINDOW_WINDOWREADFILTER_H

#include <cstdint>
#include <vector>

#include "Interval.h"
#include "index/ZqiFilter.h"
#include "index/ZqiRawData.h"
#include "window/ReferenceWindow.h"
#include "window/WindowConsensusContext.h"

namespace Zorvik {
namespace Consensus {

/// The index filter of a window's reads: records on the reference whose
/// alignment ends after the window start, begins before the window end and
/// whose map quality is at least the minimum. Records that only touch the
/// window are not accepted. Window positions are compared through their low
/// 32 bits, the width of the index columns.
Zorvik::BAM::ZqiFilter WindowReadFilter(const ReferenceWindow& window, int32_t referenceId,
                                        uint8_t minMapQV);
/// The same with the context's MinMapQV.
Zorvik::BAM::ZqiFilter WindowReadFilter(const ReferenceWindow& window, int32_t referenceId,
                                        const WindowConsensusContext& context);

/// [tStart, tEnd) of every index row the filter accepts, in row order.
std::vector<Data::Interval> AcceptedReadIntervals(const Zorvik::BAM::ZqiRawData& index,
                                                  const Zorvik::BAM::ZqiFilter& filter);

/// The intervals of the rows accepted by the window's filter, sorted by
/// left end, then right end.
std::vector<Data::Interval> WindowReadIntervals(const Zorvik::BAM::ZqiRawData& index,
                                                const ReferenceWindow& window,
                                                int32_t referenceId, uint8_t minMapQV);

/// SpannedPartition of the window by the intervals of its reads in the index.
std::vector<Data::Interval> IndexSpannedPartition(const Zorvik::BAM::ZqiRawData& index,
                                                  const ReferenceWindow& window,
                                                  int32_t referenceId, uint64_t k,
                                                  uint8_t minMapQV);

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_WINDOW_WINDOWREADFILTER_H
