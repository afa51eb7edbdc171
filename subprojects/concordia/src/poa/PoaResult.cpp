/*
 * Builds a consensus result from its sequence, its path Ids and a graph that either constructor
 * turns into the Graph member. The GraphViz methods hand that graph this result, so ColorConsensus
 * fills this path.
 */
#include "poa/PoaResult.h"

#include <utility>

namespace Zorvik {
namespace Poa {

PoaResult::PoaResult(std::string sequence, const PoaDag& graph, std::vector<std::size_t> path)
    : Sequence{std::move(sequence)}, Graph{graph}, Path{std::move(path)}
{}

PoaResult::PoaResult(std::string sequence, const detail::PoaDagImpl& graph,
                     std::vector<std::size_t> path)
    : Sequence{std::move(sequence)}, Graph{graph}, Path{std::move(path)}
{}

std::string PoaResult::ToGraphViz(const int flags) const { return Graph.ToGraphViz(flags, this); }

void PoaResult::WriteGraphVizFile(const std::string& fileName, const int flags) const
{
    Graph.WriteGraphVizFile(fileName, flags, this);
}

}  // namespace Poa
}  // namespace Zorvik
