// Threading reads into the graph: the first read as a chain, later reads
// along their alignment; read spans; pruning.

#include <algorithm>
#include <stack>
#include <stdexcept>
#include <vector>

#include "poa/PoaDagImpl.h"

namespace Zorvik {
namespace Poa {
namespace detail {

void PoaDagImpl::AddRead(const std::string& read, const Align::AlignConfig& config,
                         SdpRangeFinder* const rangeFinder, std::vector<std::size_t>* const readPath)
{
    if (readCount_ == 0) {
        ThreadFirstRead(read, readPath);
        return;
    }
    const std::unique_ptr<PoaAlignmentMatrix> alignment = AlignRead(read, config, rangeFinder);
    CommitRead(alignment.get(), readPath);
}

void PoaDagImpl::ThreadFirstRead(const std::string& read, std::vector<std::size_t>* const readPath)
{
    // An empty read would leave nothing to link to the exit vertex; the plain
    // safe choice is to refuse it, as the one-call consensus does.
    if (read.empty()) throw std::invalid_argument{"input sequences must have nonzero length."};

    if (readPath != nullptr) readPath->clear();
    Vertex previous = enterVertex_;
    Vertex first = NullVertex();
    for (const char base : read) {
        const Vertex v = AddVertex(base, 0);
        if (readPath != nullptr) readPath->push_back(graph_[v].Id);
        AddEdge(previous, v);
        if (first == NullVertex()) first = v;
        previous = v;
    }
    AddEdge(previous, exitVertex_);
    CountSpan(first, previous);
    ++readCount_;
}

const PoaAlignmentMatrixImpl& PoaDagImpl::OwnMatrix(const PoaAlignmentMatrix* const alignment) const
{
    const auto* const matrix = dynamic_cast<const PoaAlignmentMatrixImpl*>(alignment);
    if (matrix == nullptr || matrix->Graph != this)
        throw std::invalid_argument{"alignment matrix was not made by this graph"};
    return *matrix;
}

void PoaDagImpl::Record(std::vector<std::size_t>* const readPath, const std::size_t position,
                        const Vertex v) const
{
    if (readPath != nullptr) (*readPath)[position] = graph_[v].Id;
}

Vertex PoaDagImpl::ThreadChain(const std::string& read, const std::size_t from,
                               const std::size_t to, const std::int32_t spanningReads,
                               Vertex successor, std::vector<std::size_t>* const readPath)
{
    // Built backwards, as the trace-back meets the bases.
    for (std::size_t k = to; k > from; --k) {
        const Vertex v = AddVertex(read[k - 1], spanningReads);
        AddEdge(v, successor);
        Record(readPath, k - 1, v);
        successor = v;
    }
    return successor;
}

void PoaDagImpl::CommitRead(const PoaAlignmentMatrix* const alignment,
                            std::vector<std::size_t>* const readPath)
{
    const PoaAlignmentMatrixImpl& matrix = OwnMatrix(alignment);
    const std::string& read = matrix.Read;
    if (readPath != nullptr) readPath->assign(read.size(), NoId);

    // The walk goes back from the exit vertex. u is the vertex that still
    // waits for an edge from its predecessor, w the vertex of the previous
    // step and s its SpanningReads, which new vertices start with.
    const Vertex none = NullVertex();
    Vertex v = exitVertex_;
    Vertex u = none;
    Vertex w = none;
    Vertex last = none;
    std::size_t i = read.size();
    std::int32_t s = 0;
    const Vertex spanEnd = matrix.Column(exitVertex_).At(i).Previous;
    const auto target = [&]() { return u != none ? u : w; };

    while (true) {
        const PoaCell cell = matrix.Column(v).At(i);
        const Vertex p = cell.Previous;
        switch (cell.Move) {
            case PoaMove::End:
                u = exitVertex_;
                if (matrix.Mode == Align::AlignMode::LOCAL) {
                    // The read's unaligned suffix becomes a chain into the exit.
                    const std::size_t r = matrix.Column(p).BestRow();
                    if (r < i) {
                        u = ThreadChain(read, r, i, s, u, readPath);
                        i = r;
                    }
                }
                break;
            case PoaMove::Start:
                // The read's unaligned prefix (if any) becomes a chain from the enter.
                u = ThreadChain(read, 0, i, s, target(), readPath);
                i = 0;
                break;
            case PoaMove::Match:
                Record(readPath, i - 1, v);
                if (u != none) AddEdge(v, u);
                u = none;
                --i;
                ++graph_[v].Reads;
                break;
            case PoaMove::Deletion:
                u = target();
                break;
            case PoaMove::Mismatch:
            case PoaMove::Insertion: {
                const Vertex n = AddVertex(read[i - 1], s);
                AddEdge(n, target());
                --i;
                Record(readPath, i, n);
                u = n;
                break;
            }
            default:
                throw std::runtime_error{"unreachable"};
        }
        s = graph_[v].SpanningReads;
        if (i == 0 && p == enterVertex_) {
            last = v;
            break;
        }
        w = v;
        v = p;
    }

    Vertex start = last;
    if (u != none) {
        AddEdge(enterVertex_, u);
        start = u;
    }
    if (start != exitVertex_) CountSpan(start, spanEnd);
    ++readCount_;
}

boost::unordered_set<Vertex> PoaDagImpl::SpannedVertices(const Vertex start, const Vertex end) const
{
    boost::unordered_set<Vertex> result;
    if (start == NullVertex() || end == NullVertex()) return result;

    boost::unordered_set<Vertex> forward;
    std::stack<Vertex> pending;
    pending.push(start);
    while (!pending.empty()) {
        const Vertex v = pending.top();
        pending.pop();
        if (!forward.insert(v).second) continue;
        for (const Vertex next : Successors(v))
            pending.push(next);
    }

    pending.push(end);
    while (!pending.empty()) {
        const Vertex v = pending.top();
        pending.pop();
        if (forward.count(v) == 0 || !result.insert(v).second) continue;
        for (const Edge e : boost::make_iterator_range(boost::in_edges(v, graph_)))
            pending.push(boost::source(e, graph_));
    }
    return result;
}

void PoaDagImpl::CountSpan(const Vertex start, const Vertex end)
{
    for (const Vertex v : SpannedVertices(start, end))
        ++graph_[v].SpanningReads;
}

void PoaDagImpl::Prune(const int minCoverage)
{
    // The enter and exit vertex carry no reads but every later operation
    // needs them, so they always stay.
    std::vector<Vertex> weak;
    for (const Vertex v : boost::make_iterator_range(boost::vertices(graph_))) {
        if (v != enterVertex_ && v != exitVertex_ && graph_[v].Reads < minCoverage)
            weak.push_back(v);
    }
    for (const Vertex v : weak) {
        vertexById_.erase(graph_[v].Id);
        boost::clear_vertex(v, graph_);
        boost::remove_vertex(v, graph_);
    }

    std::vector<Vertex> survivors;
    for (const Vertex v : boost::make_iterator_range(boost::vertices(graph_)))
        survivors.push_back(v);
    std::sort(survivors.begin(), survivors.end(),
              [this](const Vertex a, const Vertex b) { return Index(a) < Index(b); });
    std::size_t index = 0;
    for (const Vertex v : survivors)
        boost::put(boost::vertex_index, graph_, v, index++);
}

}  // namespace detail
}  // namespace Poa
}  // namespace Zorvik
