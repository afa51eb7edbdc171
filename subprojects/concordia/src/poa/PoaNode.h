#ifndef CONCORDIA_POA_POANODE_H
#define CONCORDIA_POA_POANODE_H

#include <cstddef>
#include <cstdint>

namespace Zorvik {
namespace Poa {
namespace detail {

/// One vertex of the partial-order graph: a single base with its read
/// counts and the scores of the last consensus search.
struct PoaNode
{
    /// Permanent vertex number; never reused, also not after pruning.
    std::size_t Id = 0;
    /// The base; '^' for the enter vertex and '$' for the exit vertex.
    char Base = 'N';
    /// Reads placed on this vertex.
    std::int32_t Reads = 0;
    /// Reads whose aligned span covers this vertex.
    std::int32_t SpanningReads = 0;
    float Score = 0.0f;
    /// Best score of a consensus path ending here.
    float ReachingScore = 0.0f;
};

}  // namespace detail
}  // namespace Poa
}  // namespace Zorvik

#endif
