#ifndef CONCORDIA_POA_SDPRANGEFINDER_H
#define CONCORDIA_POA_SDPRANGEFINDER_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "poa/ReadInterval.h"

namespace Zorvik {
namespace Poa {
namespace detail {

class PoaDagImpl;

/// A match of a consensus base to a read base.
struct SdpAnchor
{
    std::size_t ConsensusPosition;
    std::size_t ReadPosition;
};

/// Decides, before a read is aligned, which read rows each vertex may be
/// aligned to: a window around anchors between the current consensus and
/// the read, passed on to unanchored vertices one row per vertex. The
/// anchor search is left to subclasses.
class SdpRangeFinder
{
public:
    virtual ~SdpRangeFinder();

    /// Anchors between consensus and read, sorted by consensus position;
    /// only the first anchor of a consensus position is used.
    virtual std::vector<SdpAnchor> FindAnchors(const std::string& consensus,
                                               const std::string& read) = 0;

    /// Recomputes the bands of every vertex for this read; pathIds are the
    /// Ids of the consensus vertices, consensus their bases.
    void Init(const PoaDagImpl& graph, const std::vector<std::size_t>& pathIds,
              const std::string& consensus, const std::string& read);

    /// The band of a vertex; an Id that Init did not cover throws
    /// std::out_of_range.
    ReadInterval AlignableRange(std::size_t vertexId) const;

private:
    std::map<std::size_t, ReadInterval> alignableIntervals_;
};

}  // namespace detail
}  // namespace Poa
}  // namespace Zorvik

#endif
