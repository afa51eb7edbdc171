#ifndef CONCORDIA_POA_POAGRAPH_H
#define CONCORDIA_POA_POAGRAPH_H

#include <cstddef>

#include <boost/graph/adjacency_list.hpp>

#include "poa/PoaNode.h"

namespace Zorvik {
namespace Poa {

/// Bits of the flags of the GraphViz output.
enum GraphVizFlags : int
{
    /// Fill the vertices of the given result's consensus path.
    ColorConsensus = 1,
    /// Label each vertex with Id, base, both read counts and both scores.
    VerboseNodes = 2,
};

namespace detail {

// Out-edges in a set so that an edge between two vertices exists at most
// once; vertices in a list so that descriptors stay valid while others are
// added or removed; bidirectional because the alignment walks in-edges.
// Each vertex carries its index (renumbered by pruning) and its PoaNode.
using VertexProperty = boost::property<boost::vertex_index_t, std::size_t, PoaNode>;
using BoostGraph = boost::adjacency_list<boost::setS, boost::listS, boost::bidirectionalS,
                                         VertexProperty>;
using Vertex = boost::graph_traits<BoostGraph>::vertex_descriptor;
using Edge = boost::graph_traits<BoostGraph>::edge_descriptor;

/// The "no vertex" descriptor.
inline Vertex NullVertex() { return boost::graph_traits<BoostGraph>::null_vertex(); }

/// The vertex Id that stands for no vertex (all bits set).
constexpr std::size_t NoId = static_cast<std::size_t>(-1);

}  // namespace detail
}  // namespace Poa
}  // namespace Zorvik

#endif
