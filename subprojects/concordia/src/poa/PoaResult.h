#ifndef CONCORDIA_POA_POARESULT_H
#define CONCORDIA_POA_POARESULT_H

#include <cstddef>
#include <string>
#include <vector>

#include "poa/PoaDag.h"

namespace Zorvik {
namespace Poa {

/// A graph consensus: its bases, a copy of the graph it came from and the
/// Ids of its vertices in path order (neither holds the enter or exit
/// vertex).
class PoaResult
{
public:
    PoaResult(std::string sequence, const PoaDag& graph, std::vector<std::size_t> path);
    PoaResult(std::string sequence, const detail::PoaDagImpl& graph, std::vector<std::size_t> path);

    /// The graph's GraphViz text; with GraphVizFlags::ColorConsensus this
    /// consensus is filled.
    std::string ToGraphViz(int flags) const;
    void WriteGraphVizFile(const std::string& fileName, int flags) const;

    std::string Sequence;
    PoaDag Graph;
    std::vector<std::size_t> Path;
};

}  // namespace Poa
}  // namespace Zorvik

#endif
