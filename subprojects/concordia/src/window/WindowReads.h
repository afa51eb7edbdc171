#ifndef CONCORDIA_WINDOW_WINDOWREADS_H
#define CONCORDIA_WINDOW_WINDOWREADS_H

#include <cstdint>
#include <vector>

#include "record/BamRecord.h"
#include "window/ReferenceWindow.h"
#include "window/WindowConsensusContext.h"
#include "window/WindowConsensusSettings.h"

namespace Zorvik {
namespace Consensus {

/// The order of a window's reads.
enum WindowReadSortStrategy : uint32_t
{
    /// Largest window overlap first; ties by read start, then read end,
    /// then input order.
    BY_OVERLAP_THEN_POSITION = 0,
    /// Largest window overlap first; ties keep their input order.
    BY_OVERLAP = 1,
    /// Only the reads covering the whole window, in input order.
    SPANNING_ONLY = 2,
    /// Input order.
    INPUT_ORDER = 3,
};

/// The aligned reads of the window from the context's InputFile, found
/// through the .zqi index: reads passing the length, SNR and accuracy limits,
/// at most MaxCoverage of them, the reads spanning the window first and then
/// the partial reads reaching deepest into it, ordered by SortStrategy.
std::vector<Zorvik::BAM::BamRecord> SelectWindowReads(const WindowConsensusContext& context,
                                                      const ReferenceWindow& window);

/// Drops, keeping the order of the rest, the reads whose reference span
/// times the ratio exceeds their aligned length, whose smallest SNR is below
/// the minimum, or whose accuracy is below the minimum.
void FilterWindowReads(std::vector<Zorvik::BAM::BamRecord>& reads, float minLengthRatio,
                       float minSnr, float minAccuracy);
/// The same with MinAlignedQueryRatio, MinSnr and MinReadAccuracy.
void FilterWindowReads(std::vector<Zorvik::BAM::BamRecord>& reads,
                       const WindowConsensusSettings& settings);
/// A filtered copy; the input stays as it is.
std::vector<Zorvik::BAM::BamRecord> FilterWindowReads(
    const std::vector<Zorvik::BAM::BamRecord>& reads, float minLengthRatio, float minSnr,
    float minAccuracy);

/// Orders (for SPANNING_ONLY: shortens) the list; std::runtime_error
/// "unexpected sorting strategy" for any other value.
void SortWindowReads(std::vector<Zorvik::BAM::BamRecord>& reads, const ReferenceWindow& window,
                     WindowReadSortStrategy strategy);
/// A sorted copy; the input stays as it is.
std::vector<Zorvik::BAM::BamRecord> SortWindowReads(
    const std::vector<Zorvik::BAM::BamRecord>& reads, const ReferenceWindow& window,
    WindowReadSortStrategy strategy);

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_WINDOW_WINDOWREADS_H
