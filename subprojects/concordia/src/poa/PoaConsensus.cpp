/*
 * Builds a partial-order graph from a list of reads, adding them one at a time in the given order,
 * and returns its consensus. The overloads differ only in how the scores and the coverage floor
 * are chosen.
 */
#include "poa/PoaConsensus.h"

#include <stdexcept>

#include "poa/PoaDag.h"

namespace Zorvik {
namespace Poa {

Align::AlignConfig DefaultPoaSettings(const Align::AlignMode mode)
{
    return Align::AlignConfig{Align::AlignParams{3, -5, -4, -4}, mode};
}

std::unique_ptr<PoaResult> FindPoaConsensus(const std::vector<std::string>& reads,
                                            const Align::AlignConfig& config, const int minCoverage)
{
    PoaDag graph;
    for (const std::string& read : reads) {
        // The check runs per read, so reads before an empty one are already in the local graph
        // when the throw discards it.
        if (read.empty()) throw std::invalid_argument{"input sequences must have nonzero length."};
        graph.AddRead(read, config);
    }
    return graph.FindConsensus(config, minCoverage);
}

std::unique_ptr<PoaResult> FindPoaConsensus(const std::vector<std::string>& reads)
{
    // -2147483647 sits just above INT_MIN and never raises a spanning-read count. In GLOBAL mode
    // BestPath weights by the read count and ignores minCoverage anyway.
    return FindPoaConsensus(reads, DefaultPoaSettings(Align::AlignMode::GLOBAL), -2147483647);
}

std::unique_ptr<PoaResult> FindPoaConsensus(const std::vector<std::string>& reads,
                                            const Align::AlignMode mode, const int minCoverage)
{
    return FindPoaConsensus(reads, DefaultPoaSettings(mode), minCoverage);
}

}  // namespace Poa
}  // namespace Zorvik
