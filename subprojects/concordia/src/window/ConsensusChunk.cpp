/*
 * Builds the consensus chunk of a window that got no call, and joins per-window chunks into one.
 * NoCallConsensus derives the bases from the window's reference bases according to the
 * NoCallStyle, with quality 0 for each. JoinConsensusChunks sorts the caller's vector in place,
 * checks with AreContiguous that the windows follow each other, and then concatenates sequences
 * and qualities in window order.
 */
#include "window/ConsensusChunk.h"

#include <algorithm>
#include <stdexcept>

namespace Zorvik {
namespace Consensus {
namespace {

std::string CallSequence(const NoCallStyle style, const std::string& windowBases)
{
    switch (style) {
        case NO_CALL:
            return std::string(windowBases.size(), 'N');
        case REFERENCE:
            return windowBases;
        case LOWERCASE_REFERENCE: {
            std::string lower = windowBases;
            for (char& c : lower) {
                // Only ASCII capitals change; gaps, digits and bases already in lower case are
                // copied as they are.
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            }
            return lower;
        }
    }
    // The switch has no default, so only a value outside the three enumerators reaches this line.
    throw std::runtime_error{"Unknown call style!"};
}

}  // namespace

ConsensusChunk NoCallConsensus(const NoCallStyle style, const ReferenceWindow& window,
                               const std::string& windowBases)
{
    return {window, CallSequence(style, windowBases),
            std::vector<uint8_t>(windowBases.size(), 0)};
}

ConsensusChunk JoinConsensusChunks(std::vector<ConsensusChunk>& chunks)
{
    if (chunks.empty()) throw std::runtime_error{"cannot join empty Consensus chunk list"};

    // The caller's vector is reordered here and stays sorted even when the contiguity check below
    // throws.
    std::sort(chunks.begin(), chunks.end(), [](const ConsensusChunk& a, const ConsensusChunk& b) {
        return a.Window < b.Window;
    });
    std::vector<ReferenceWindow> windows;
    windows.reserve(chunks.size());
    for (const auto& chunk : chunks) windows.push_back(chunk.Window);
    if (!AreContiguous(windows)) throw std::runtime_error{"Consensus chunks must be contiguous"};

    ConsensusChunk joined;
    // The joined window takes the first chunk's name and runs from the first start to the last
    // end: [0, 100) and [100, 250) give [0, 250).
    joined.Window = {chunks.front().Window.Name,
                     {chunks.front().Window.Start(), chunks.back().Window.End()}};
    for (const auto& chunk : chunks) {
        joined.Sequence += chunk.Sequence;
        joined.Qualities.insert(joined.Qualities.end(), chunk.Qualities.begin(),
                                chunk.Qualities.end());
    }
    return joined;
}

}  // namespace Consensus
}  // namespace Zorvik
