#include "poa/PoaDagImpl.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

#include <boost/graph/topological_sort.hpp>
#include <boost/property_map/property_map.hpp>

namespace Zorvik {
namespace Poa {
namespace detail {

PoaDagImpl::PoaDagImpl()
{
    enterVertex_ = AddVertex('^', 0);
    exitVertex_ = AddVertex('$', 0);
    // The end vertices carry no read.
    graph_[enterVertex_].Reads = 0;
    graph_[exitVertex_].Reads = 0;
}

PoaDagImpl::PoaDagImpl(const PoaDagImpl& other)
    : graph_{other.graph_}
    , enterVertex_{NullVertex()}
    , exitVertex_{NullVertex()}
    , readCount_{other.readCount_}
    , nextId_{other.nextId_}
    , nextIndex_{other.nextIndex_}
{
    // The graph's copy keeps the vertex list order, so the two lists pair up.
    auto [copied, copiedEnd] = boost::vertices(graph_);
    for (const Vertex original : boost::make_iterator_range(boost::vertices(other.graph_))) {
        const Vertex copy = *copied++;
        if (original == other.enterVertex_) enterVertex_ = copy;
        if (original == other.exitVertex_) exitVertex_ = copy;
        vertexById_[graph_[copy].Id] = copy;
    }
}

PoaDagImpl& PoaDagImpl::operator=(const PoaDagImpl& other)
{
    if (this != &other) {
        PoaDagImpl copy{other};
        std::swap(graph_, copy.graph_);
        std::swap(enterVertex_, copy.enterVertex_);
        std::swap(exitVertex_, copy.exitVertex_);
        std::swap(readCount_, copy.readCount_);
        std::swap(nextId_, copy.nextId_);
        std::swap(nextIndex_, copy.nextIndex_);
        std::swap(vertexById_, copy.vertexById_);
    }
    return *this;
}

PoaDagImpl::~PoaDagImpl() = default;

std::size_t PoaDagImpl::ReadCount() const { return readCount_; }

const BoostGraph& PoaDagImpl::Graph() const { return graph_; }

Vertex PoaDagImpl::EnterVertex() const { return enterVertex_; }

Vertex PoaDagImpl::ExitVertex() const { return exitVertex_; }

const PoaNode& PoaDagImpl::Node(const Vertex v) const { return graph_[v]; }

std::size_t PoaDagImpl::Index(const Vertex v) const
{
    return boost::get(boost::vertex_index, graph_, v);
}

std::size_t PoaDagImpl::NextId() const { return nextId_; }

std::size_t PoaDagImpl::NextIndex() const { return nextIndex_; }

const std::map<std::size_t, Vertex>& PoaDagImpl::VertexById() const { return vertexById_; }

Vertex PoaDagImpl::VertexOfId(const std::size_t id) const
{
    if (id == NoId) return NullVertex();
    return vertexById_.at(id);
}

std::vector<Vertex> PoaDagImpl::Predecessors(const Vertex v) const
{
    std::vector<Vertex> result;
    for (const Edge e : boost::make_iterator_range(boost::in_edges(v, graph_)))
        result.push_back(boost::source(e, graph_));
    std::sort(result.begin(), result.end(),
              [this](const Vertex a, const Vertex b) { return Index(a) < Index(b); });
    return result;
}

std::vector<Vertex> PoaDagImpl::Successors(const Vertex v) const
{
    std::vector<Vertex> result;
    for (const Edge e : boost::make_iterator_range(boost::out_edges(v, graph_)))
        result.push_back(boost::target(e, graph_));
    return result;
}

std::vector<Vertex> PoaDagImpl::TopologicalOrder() const
{
    // Colours by Index: after pruning, Index values of new vertices can
    // exceed the vertex count, so the map is sized by the next Index.
    std::vector<boost::default_color_type> colors(nextIndex_);
    const auto colorMap =
        boost::make_iterator_property_map(colors.begin(), boost::get(boost::vertex_index, graph_));
    std::vector<Vertex> finished;
    boost::topological_sort(graph_, std::back_inserter(finished), boost::color_map(colorMap));

    // The depth-first search puts vertices that the enter vertex does not
    // reach (an unconnected exit vertex, vertices cut loose by pruning)
    // before it. The enter vertex has no in-edge and the exit vertex no
    // out-edge, so moving them to the two ends keeps the order valid, and
    // every user can rely on them being first and last.
    std::vector<Vertex> order;
    order.reserve(finished.size());
    order.push_back(enterVertex_);
    for (auto it = finished.rbegin(); it != finished.rend(); ++it) {
        if (*it != enterVertex_ && *it != exitVertex_) order.push_back(*it);
    }
    order.push_back(exitVertex_);
    return order;
}

Vertex PoaDagImpl::AddVertex(const char base, const std::int32_t spanningReads)
{
    PoaNode node;
    node.Id = nextId_++;
    node.Base = base;
    node.Reads = 1;
    node.SpanningReads = spanningReads;
    const Vertex v = boost::add_vertex(VertexProperty{nextIndex_++, node}, graph_);
    vertexById_[node.Id] = v;
    return v;
}

void PoaDagImpl::AddEdge(const Vertex from, const Vertex to)
{
    // Out-edges are a set: an existing edge is not doubled.
    boost::add_edge(from, to, graph_);
}

}  // namespace detail
}  // namespace Poa
}  // namespace Zorvik
