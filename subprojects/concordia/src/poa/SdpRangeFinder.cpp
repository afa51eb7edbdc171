/*
 * Limits each vertex of the graph to a band of read rows before a banded alignment. Init finds
 * anchors between the current consensus and the read, and gives each anchored consensus vertex a
 * band reaching AnchorReach positions to each side. It then spreads bands in topological order,
 * forward one row later per vertex and backward one row earlier, and stores the union of both per
 * vertex Id. AlignableRange looks a vertex up by Id, so only vertices present at the last Init
 * have a band, and Init must run again after the graph changes.
 */
#include "poa/SdpRangeFinder.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "poa/PoaDagImpl.h"

namespace Zorvik {
namespace Poa {
namespace detail {
namespace {

/// Read positions on each side of an anchor that its vertex may align to.
constexpr std::int32_t AnchorReach = 30;

// Both bounds are clamped at readLength, e.g. [18, 20) with a read of length 20 gives [19, 20); an
// empty band stays empty.
ReadInterval Next(const ReadInterval& interval, const std::int32_t readLength)
{
    if (interval.IsEmpty()) return interval;
    return ReadInterval{std::min(interval.Left + 1, readLength),
                        std::min(interval.Right + 1, readLength)};
}

// Both bounds are clamped at 0, e.g. [0, 3) gives [0, 2).
ReadInterval Prev(const ReadInterval& interval)
{
    if (interval.IsEmpty()) return interval;
    return ReadInterval{std::max(interval.Left - 1, 0), std::max(interval.Right - 1, 0)};
}

using Bands = std::unordered_map<Vertex, ReadInterval>;

/// The band of every consensus vertex that has an anchor.
Bands DirectRanges(const PoaDagImpl& graph, const std::vector<std::size_t>& pathIds,
                   const std::vector<SdpAnchor>& anchors, const std::int32_t readLength)
{
    Bands direct;
    for (std::size_t i = 0; i < pathIds.size(); ++i) {
        const Vertex v = graph.VertexOfId(pathIds[i]);
        if (v == NullVertex()) continue;
        // lower_bound needs anchors sorted by ConsensusPosition; only an anchor at exactly
        // position i counts.
        const auto anchor = std::lower_bound(
            anchors.begin(), anchors.end(), i,
            [](const SdpAnchor& a, const std::size_t position) { return a.ConsensusPosition < position; });
        if (anchor == anchors.end() || anchor->ConsensusPosition != i) continue;
        const auto p = static_cast<std::int32_t>(anchor->ReadPosition);
        // E.g. read position 10 in a read of length 100 gives [0, 40).
        direct[v] = ReadInterval{std::max(p - AnchorReach, 0), std::min(p + AnchorReach, readLength)};
    }
    return direct;
}

}  // namespace

SdpRangeFinder::~SdpRangeFinder() = default;

void SdpRangeFinder::Init(const PoaDagImpl& graph, const std::vector<std::size_t>& pathIds,
                          const std::string& consensus, const std::string& read)
{
    alignableIntervals_.clear();
    const auto readLength = static_cast<std::int32_t>(read.size());
    const std::vector<SdpAnchor> anchors = FindAnchors(consensus, read);
    const std::vector<Vertex> order = graph.TopologicalOrder();
    const Bands direct = DirectRanges(graph, pathIds, anchors, readLength);

    // Unanchored vertices take their neighbours' bands, shifted one row per
    // vertex, from both sides.
    Bands forward;
    for (const Vertex v : order) {
        ReadInterval band;
        if (direct.count(v) != 0) {
            band = direct.at(v);
        } else {
            // forward.at(u) relies on the topological order having already banded every
            // predecessor; a vertex with no anchored ancestor stays empty, since Next keeps empty
            // bands empty.
            for (const Vertex u : graph.Predecessors(v))
                band = Union(band, Next(forward.at(u), readLength));
        }
        forward[v] = band;
    }
    Bands reverse;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        ReadInterval band;
        if (direct.count(*it) != 0) {
            band = direct.at(*it);
        } else {
            for (const Vertex w : graph.Successors(*it))
                band = Union(band, Prev(reverse.at(w)));
        }
        reverse[*it] = band;
    }

    // A vertex empty in both directions stays empty, which AlignRead turns into a column where an
    // alignment may only start.
    for (const Vertex v : order)
        alignableIntervals_[graph.Node(v).Id] = Union(forward.at(v), reverse.at(v));
}

ReadInterval SdpRangeFinder::AlignableRange(const std::size_t vertexId) const
{
    return alignableIntervals_.at(vertexId);
}

}  // namespace detail
}  // namespace Poa
}  // namespace Zorvik
