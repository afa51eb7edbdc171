#ifndef CONCORDIA_WINDOW_WINDOWCONSENSUS_H
#define CONCORDIA_WINDOW_WINDOWCONSENSUS_H

#include <cstdint>
#include <string>
#include <vector>

#include "record/BamRecord.h"
#include "window/CalledVariant.h"
#include "window/ReferenceWindow.h"
#include "window/VariantCalling.h"
#include "window/WindowConsensusContext.h"
#include "window/WindowConsensusSettings.h"

namespace Zorvik {
namespace Consensus {

/// The consensus of one reference window and its variants against the
/// reference: the window's reads are selected through the context, clipped
/// to the window and filtered; with fewer than MinConsensusCoverage of them
/// spanning the window the consensus is the lower-case reference without
/// variants, otherwise the polished window consensus, compared with the
/// reference bases and its variants filtered by MinCoverage and
/// MinConfidence. `referenceSequence` is the whole sequence the window lies
/// on; a window starting past its end is refused with std::out_of_range.
/// Every error of the steps propagates: a window has no partial result.
WindowConsensusResult WindowConsensus(const WindowConsensusContext& context,
                                      const ReferenceWindow& window,
                                      const std::string& referenceSequence,
                                      const WindowConsensusSettings& settings);

/// The number of reads on the window's reference covering each window
/// position (index 0 is the window start), counts held at 255. Unmapped
/// reads and reads on other references cover nothing.
std::vector<uint8_t> WindowReadCoverage(const ReferenceWindow& window,
                                        const std::vector<Zorvik::BAM::BamRecord>& reads);

/// Gives every variant the annotation "rows": the full names of the reads
/// in list order, joined by ", ". A variant that has "rows" keeps it.
void AnnotateWithReadNames(std::vector<CalledVariant>& variants,
                           const std::vector<Zorvik::BAM::BamRecord>& reads);

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_WINDOW_WINDOWCONSENSUS_H
