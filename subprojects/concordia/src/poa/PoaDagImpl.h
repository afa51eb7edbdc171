#ifndef CONCORDIA_POA_POADAGIMPL_H
#define CONCORDIA_POA_POADAGIMPL_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/unordered_set.hpp>

#include "Mutation.h"
#include "align/AlignConfig.h"
#include "poa/PoaAlignmentMatrix.h"
#include "poa/PoaAlignmentMatrixImpl.h"
#include "poa/PoaColumn.h"
#include "poa/PoaGraph.h"

namespace Zorvik {
namespace Poa {

class PoaResult;

namespace detail {

class SdpRangeFinder;

/// The partial-order alignment graph: single-base vertices between an enter
/// vertex ('^') and an exit vertex ('$'), with the bookkeeping of vertex
/// numbers and reads. Reads are threaded in one after another; the
/// consensus is the best-scoring path.
class PoaDagImpl
{
public:
    /// A graph of the enter vertex (Id 0, Index 0) and the exit vertex
    /// (Id 1, Index 1), without edges.
    PoaDagImpl();
    /// Copies vertices (with Id and Index), edges in creation order, the read
    /// count and the next numbers; the copy has its own vertex map.
    PoaDagImpl(const PoaDagImpl& other);
    PoaDagImpl& operator=(const PoaDagImpl& other);
    ~PoaDagImpl();

    // Reads.

    /// The first read is threaded as a chain, every later read is aligned
    /// and threaded along its alignment. readPath, when given, receives the
    /// Id of the vertex each read base was placed on.
    void AddRead(const std::string& read, const Align::AlignConfig& config,
                 SdpRangeFinder* rangeFinder = nullptr, std::vector<std::size_t>* readPath = nullptr);
    void ThreadFirstRead(const std::string& read, std::vector<std::size_t>* readPath = nullptr);
    /// Aligns a read to the graph without changing it, except that a range
    /// finder needs the current consensus, whose search rewrites the scores.
    std::unique_ptr<PoaAlignmentMatrix> AlignRead(const std::string& read,
                                                  const Align::AlignConfig& config,
                                                  SdpRangeFinder* rangeFinder = nullptr);
    /// Threads a read along its alignment, which must come from AlignRead on
    /// this unchanged graph.
    void CommitRead(const PoaAlignmentMatrix* alignment,
                    std::vector<std::size_t>* readPath = nullptr);
    /// Removes every vertex placed by fewer than minCoverage reads (never the
    /// enter or exit vertex) and renumbers the Index of the survivors.
    void Prune(int minCoverage);
    std::size_t ReadCount() const;

    // Consensus.

    std::unique_ptr<PoaResult> FindConsensus(const Align::AlignConfig& config, int minCoverage);
    /// The best-scoring path; rewrites Score and ReachingScore of the vertices.
    std::vector<Vertex> BestPath(Align::AlignMode mode, int minCoverage);
    std::string PathSequence(const std::vector<Vertex>& path) const;
    std::vector<std::size_t> PathIds(const std::vector<Vertex>& path) const;
    /// One-base deletions, insertions and substitutions that the graph offers
    /// along a consensus path, scored by the last consensus search.
    std::vector<Consensus::ScoredMutation> CandidateVariants(
        const std::vector<std::size_t>& pathIds) const;

    // Output (flags from GraphVizFlags).

    std::string ToGraphViz(int flags, const PoaResult* result) const;
    void WriteGraphVizFile(const std::string& fileName, int flags, const PoaResult* result) const;
    void WriteCsvFile(const std::string& fileName) const;

    // Structure, for the alignment, the range finder and the output.

    const BoostGraph& Graph() const;
    Vertex EnterVertex() const;
    Vertex ExitVertex() const;
    const PoaNode& Node(Vertex v) const;
    std::size_t Index(Vertex v) const;
    std::size_t NextId() const;
    std::size_t NextIndex() const;
    const std::map<std::size_t, Vertex>& VertexById() const;
    /// The vertex of an Id; NoId gives no vertex, an unknown Id throws
    /// std::out_of_range.
    Vertex VertexOfId(std::size_t id) const;
    /// Sources of the in-edges of v, by ascending Index.
    std::vector<Vertex> Predecessors(Vertex v) const;
    std::vector<Vertex> Successors(Vertex v) const;
    /// A topological order that starts with the enter and ends with the exit
    /// vertex.
    std::vector<Vertex> TopologicalOrder() const;

    // The alignment's columns.

    std::vector<const PoaColumn*> PredecessorColumns(Vertex v, const PoaColumnMap& columns) const;
    std::unique_ptr<PoaColumn> MakeColumn(Vertex v, const PoaColumnMap& columns,
                                          const std::string& read,
                                          const Align::AlignConfig& config,
                                          std::size_t beginRow, std::size_t endRow) const;
    std::unique_ptr<PoaColumn> MakeExitColumn(Vertex v, const PoaColumnMap& columns,
                                              const std::string& read,
                                              const Align::AlignConfig& config) const;

    // Read spans.

    /// Every vertex on some path start -> ... -> end, both included; empty
    /// when end cannot be reached from start.
    boost::unordered_set<Vertex> SpannedVertices(Vertex start, Vertex end) const;
    /// Adds 1 to SpanningReads of every vertex of SpannedVertices(start, end).
    void CountSpan(Vertex start, Vertex end);

private:
    Vertex AddVertex(char base, std::int32_t spanningReads);
    void AddEdge(Vertex from, Vertex to);
    void Record(std::vector<std::size_t>* readPath, std::size_t position, Vertex v) const;
    Vertex ThreadChain(const std::string& read, std::size_t from, std::size_t to,
                       std::int32_t spanningReads, Vertex successor,
                       std::vector<std::size_t>* readPath);
    const PoaAlignmentMatrixImpl& OwnMatrix(const PoaAlignmentMatrix* alignment) const;

    BoostGraph graph_;
    Vertex enterVertex_;
    Vertex exitVertex_;
    std::size_t readCount_ = 0;
    std::size_t nextId_ = 0;
    std::size_t nextIndex_ = 0;
    std::map<std::size_t, Vertex> vertexById_;
};

}  // namespace detail
}  // namespace Poa
}  // namespace Zorvik

#endif
