// The consensus of the graph: the best-scoring path and the variant
// candidates along it.

#include <algorithm>
#include <cfloat>
#include <unordered_map>

#include "poa/PoaDagImpl.h"
#include "poa/PoaResult.h"

namespace Zorvik {
namespace Poa {
namespace detail {
namespace {

/// Keeps the candidate with the highest Score; equal scores go to the
/// smaller Index.
class BestScoring
{
public:
    // Keeps a reference, so the graph must outlive the chooser; both uses below live within one
    // loop step.
    explicit BestScoring(const PoaDagImpl& graph) : graph_{graph} {}

    void Offer(const Vertex v)
    {
        // The first offer is taken without reading any score.
        if (best_ == NullVertex()) {
            best_ = v;
            return;
        }
        const float score = graph_.Node(v).Score;
        const float bestScore = graph_.Node(best_).Score;
        // Ties go by Index, so the choice does not depend on the order in which Successors lists
        // candidates.
        if (score > bestScore || (score == bestScore && graph_.Index(v) < graph_.Index(best_)))
            best_ = v;
    }
    Vertex Best() const { return best_; }

private:
    const PoaDagImpl& graph_;
    Vertex best_ = NullVertex();
};

bool Contains(const std::vector<Vertex>& vertices, const Vertex v)
{
    return std::find(vertices.begin(), vertices.end(), v) != vertices.end();
}

}  // namespace

// The result is built from the path's bases, the graph and the path's vertex Ids.
std::unique_ptr<PoaResult> PoaDagImpl::FindConsensus(const Align::AlignConfig& config,
                                                     const int minCoverage)
{
    const std::vector<Vertex> path = BestPath(config.Mode, minCoverage);
    return std::make_unique<PoaResult>(PathSequence(path), *this, PathIds(path));
}

std::vector<Vertex> PoaDagImpl::BestPath(const Align::AlignMode mode, const int minCoverage)
{
    // TopologicalOrder puts the enter vertex first and the exit vertex last. The enter vertex
    // seeds paths with reaching score 0, and both ends are then dropped from the walk, so neither
    // is scored nor can end the path.
    std::vector<Vertex> order = TopologicalOrder();
    graph_[order.front()].ReachingScore = 0.0f;
    order.erase(order.begin());
    order.pop_back();

    float best = -FLT_MAX;
    Vertex bestVertex = NullVertex();
    std::unordered_map<Vertex, Vertex> previous;

    for (const Vertex z : order) {
        PoaNode& node = graph_[z];
        // A vertex counts for the consensus when more than half of the
        // relevant reads pass through it: all reads in GLOBAL mode, else the
        // reads spanning it (at least minCoverage).
        const int weight = mode == Align::AlignMode::GLOBAL
                               ? static_cast<int>(readCount_)
                               : std::max(node.SpanningReads, minCoverage);
        // With 10 reads in GLOBAL mode, a vertex on 6 reads scores 2*6-10 = 2 less 0.0001, and one
        // on exactly 5 scores -0.0001, so half coverage counts slightly against. The offset also
        // makes each added vertex cost a little, so of two paths with equal integer totals the
        // shorter wins.
        const float score = static_cast<float>(2 * node.Reads - weight) - 0.0001f;
        node.Score = score;
        node.ReachingScore = score;
        // With no better predecessor the vertex starts a path alone. The enter vertex's 0 only
        // equals the vertex's own score, and the strict > below keeps it from ever becoming a
        // previous entry.
        previous[z] = NullVertex();

        for (const Vertex u : Predecessors(z)) {
            // The order is topological, so every predecessor already holds its final
            // ReachingScore. Predecessors arrive sorted by Index, and the strict > keeps the
            // lowest-Index one on ties.
            const float reaching = score + graph_[u].ReachingScore;
            if (reaching > node.ReachingScore) {
                node.ReachingScore = reaching;
                previous[z] = u;
            }
            // The best end is tracked only inside this loop, so a vertex with no predecessor can
            // never end the path. Equal totals go to the smaller Index.
            if (reaching > best ||
                (reaching == best && bestVertex != NullVertex() && Index(z) < Index(bestVertex))) {
                best = reaching;
                bestVertex = z;
            }
        }
    }

    std::vector<Vertex> path;
    // previous.at never misses, since every scored vertex has an entry and each entry points to a
    // scored vertex or NullVertex. If no vertex was scored, bestVertex stays NullVertex and the
    // path is empty.
    for (Vertex v = bestVertex; v != NullVertex(); v = previous.at(v))
        path.push_back(v);
    // The walk runs from the end back to the start, so it is reversed into path order.
    std::reverse(path.begin(), path.end());
    return path;
}

std::string PoaDagImpl::PathSequence(const std::vector<Vertex>& path) const
{
    std::string sequence;
    sequence.reserve(path.size());
    for (const Vertex v : path)
        sequence.push_back(graph_[v].Base);
    return sequence;
}

std::vector<std::size_t> PoaDagImpl::PathIds(const std::vector<Vertex>& path) const
{
    std::vector<std::size_t> ids;
    ids.reserve(path.size());
    // NullVertex maps to NoId, the marker that VertexOfId maps back to NullVertex.
    for (const Vertex v : path)
        ids.push_back(v == NullVertex() ? NoId : graph_[v].Id);
    return ids;
}

std::vector<Consensus::ScoredMutation> PoaDagImpl::CandidateVariants(
    const std::vector<std::size_t>& pathIds) const
{
    std::vector<Vertex> path;
    path.reserve(pathIds.size());
    for (const std::size_t id : pathIds)
        path.push_back(VertexOfId(id));

    std::vector<Consensus::ScoredMutation> variants;
    const std::size_t n = path.size();
    // The loop needs 3 <= i and i + 1 < n: n = 5 checks only i = 3, and n = 4 checks none.
    if (n < 5) return variants;
    // Positions 3 to n - 2: the first positions and the last are left out.
    for (std::size_t i = 3; i + 1 < n; ++i) {
        const Vertex prev = path[i - 1];
        const Vertex v = path[i];
        const Vertex next = path[i + 1];
        // A path given with no vertex (NoId) offers nothing around it.
        if (prev == NullVertex() || v == NullVertex() || next == NullVertex()) continue;

        const std::vector<Vertex> successors = Successors(prev);
        const std::vector<Vertex> predecessorsOfV = Predecessors(v);
        const std::vector<Vertex> predecessorsOfNext = Predecessors(next);

        // An edge straight from prev to next means some reads skip v, so deleting at i is offered.
        // Its score is -v.Score, which is higher the fewer reads pass through v.
        if (Contains(successors, next))
            variants.emplace_back(Consensus::Mutation::Deletion(i, 1), -graph_[v].Score);

        BestScoring insertion{*this};
        BestScoring substitution{*this};
        for (const Vertex c : successors) {
            // A successor of prev that precedes v lies between them, giving an insertion at i. One
            // that is not v and precedes next is an alternative to v, giving a substitution at i.
            if (Contains(predecessorsOfV, c)) insertion.Offer(c);
            if (c != v && Contains(predecessorsOfNext, c)) substitution.Offer(c);
        }
        // Each position offers at most one insertion and one substitution, each the best-scoring
        // candidate.
        if (insertion.Best() != NullVertex()) {
            const PoaNode& node = graph_[insertion.Best()];
            variants.emplace_back(Consensus::Mutation::Insertion(i, node.Base), node.Score);
        }
        if (substitution.Best() != NullVertex()) {
            const PoaNode& node = graph_[substitution.Best()];
            variants.emplace_back(Consensus::Mutation::Substitution(i, node.Base), node.Score);
        }
    }
    return variants;
}

}  // namespace detail
}  // namespace Poa
}  // namespace Zorvik
