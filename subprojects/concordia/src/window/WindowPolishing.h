#ifndef CONCORDIA_WINDOW_WINDOWPOLISHING_H
#define CONCORDIA_WINDOW_WINDOWPOLISHING_H

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Read.h"
#include "poa/PoaResult.h"
#include "record/BamRecord.h"
#include "window/ConsensusChunk.h"
#include "window/ReferenceWindow.h"
#include "window/WindowConsensusSettings.h"

namespace Zorvik {
namespace Consensus {

/// The consensus of a reference window from its reads (already clipped to
/// the window): an initial consensus by partial-order alignment, the reads
/// placed on it and scored, then polished by the consensus engine with
/// quality values (in diploid mode with a second pass that may leave
/// two-base codes). Without a polish the initial consensus comes back with
/// qualities 0. A window that cannot be built, has fewer accepted reads than
/// MinConsensusCoverage or does not converge is the lower-case reference
/// with qualities 0. When `accepted` is not null it receives a copy of every
/// record whose read the integrator took.
ConsensusChunk PolishWindowConsensus(const ReferenceWindow& window, const std::string& windowBases,
                                     const std::vector<Zorvik::BAM::BamRecord>& reads,
                                     const WindowConsensusSettings& settings,
                                     std::vector<Zorvik::BAM::BamRecord>* accepted, bool polish);

/// Whether the read aligns to its stretch of the consensus (reverse
/// complemented for a reverse read) with at least MinAlignmentAccuracy: one
/// minus the columns that are not matches per consensus base. Every read
/// passes a limit of 0 or less; an unmapped read and an empty stretch fail.
/// std::out_of_range for a read starting past the consensus.
bool PassesAlignmentAccuracy(const Data::MappedRead& read, const std::string& consensus,
                             const WindowConsensusSettings& settings);

/// The graph consensus of at most MaxPoaCoverage of the inputs, those whose
/// lengths lie nearest the median (ties in input order). The inputs are
/// consumed. std::invalid_argument for an empty input text or no input.
std::unique_ptr<Poa::PoaResult> PoaWindowConsensus(std::vector<std::string>&& readBases,
                                                   const WindowConsensusSettings& settings);

/// The middle value (the mean of the two middle values for an even count).
/// An empty list has no median: std::invalid_argument.
double MedianLength(std::vector<uint64_t> lengths);

/// The bases of the forward-strand records (reverse ones are skipped) in
/// reference orientation, without the soft clips at either end.
std::vector<std::string> ForwardReadSequences(const std::vector<Zorvik::BAM::BamRecord>& reads);

/// One mapped read per record: its full name, all its bases in read
/// orientation, its kinetics as the 8-bit frame codes, placed on the window
/// as in PolishWindowConsensus.
std::vector<Data::MappedRead> MappedReadsForWindow(
    const std::vector<Zorvik::BAM::BamRecord>& reads, const ReferenceWindow& window);

namespace internal {

/// A record as PolishWindowConsensus reads it: the mapped read, without the
/// bases inserted or soft-clipped before the first and after the last
/// aligned base and named after the query range that is left, and the same
/// bases as the partial-order alignment takes them (reference orientation).
std::pair<Data::MappedRead, std::string> PolishingRead(const Zorvik::BAM::BamRecord& record,
                                                       const ReferenceWindow& window);

}  // namespace internal

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_WINDOW_WINDOWPOLISHING_H
