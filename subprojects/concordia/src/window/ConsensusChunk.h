#ifndef CONCORDIA_WINDOW_CONSENSUSCHUNK_H
#define CONCORDIA_WINDOW_CONSENSUSCHUNK_H

#include <cstdint>
#include <string>
#include <vector>

#include "window/ReferenceWindow.h"

namespace Zorvik {
namespace Consensus {

/// The consensus of one reference window, or of adjacent windows joined.
struct ConsensusChunk
{
    ReferenceWindow Window;
    std::string Sequence;
    /// One quality value per base of Sequence.
    std::vector<uint8_t> Qualities;
};

/// How a window without a consensus is filled.
enum NoCallStyle : int
{
    NO_CALL = 0,              // one 'N' per reference base
    REFERENCE = 1,            // the reference bases as they are
    LOWERCASE_REFERENCE = 2,  // the reference bases in lower case
};

/// The chunk of a window without a consensus, built from the window's
/// reference bases, with quality 0 everywhere. std::runtime_error
/// "Unknown call style!" for any other style value.
ConsensusChunk NoCallConsensus(NoCallStyle style, const ReferenceWindow& window,
                               const std::string& windowBases);

/// Sorts the chunks by window and joins them into one chunk over their
/// windows; std::runtime_error for an empty list or windows that are not
/// contiguous (the list stays sorted).
ConsensusChunk JoinConsensusChunks(std::vector<ConsensusChunk>& chunks);

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_WINDOW_CONSENSUSCHUNK_H
