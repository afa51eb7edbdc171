// Text forms of the graph for inspection: GraphViz and a vertex table.

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <boost/format.hpp>
#include <boost/graph/graphviz.hpp>
#include <boost/unordered_set.hpp>

#include "poa/PoaDagImpl.h"
#include "poa/PoaResult.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace Poa {
namespace detail {
namespace {

/// Writes the label record of a vertex.
class VertexLabelWriter
{
public:
    // The writer keeps references to the graph and the consensus set, so both must outlive it;
    // ToGraphViz keeps the set on its own stack and uses the writer only inside write_graphviz.
    VertexLabelWriter(const PoaDagImpl& graph, const int flags,
                      const boost::unordered_set<std::size_t>& consensus)
        : graph_{graph}, flags_{flags}, consensus_{consensus}
    {}

    void operator()(std::ostream& out, const Vertex v) const
    {
        const PoaNode& node = graph_.Node(v);
        // Without a result the set is empty, so nothing is filled even when ColorConsensus is set.
        const bool filled = (flags_ & GraphVizFlags::ColorConsensus) && consensus_.count(node.Id) != 0;
        const char* const style = filled ? " style=\"filled\", fillcolor=\"lightblue\" ," : "";
        // Rows of the record: Id and base, Reads and SpanningReads, then Score and ReachingScore
        // with two decimals.
        if (flags_ & GraphVizFlags::VerboseNodes) {
            out << boost::format(
                       "[shape=Mrecord,%s label=\"{ { %d | %c } | { %d | %d } | { %0.2f | %0.2f } }\"]") %
                       style % node.Id % node.Base % node.Reads % node.SpanningReads % node.Score %
                       node.ReachingScore;
        } else {
            out << boost::format("[shape=Mrecord,%s label=\"{ %c | %d }\"]") % style % node.Base %
                       node.Reads;
        }
    }

private:
    const PoaDagImpl& graph_;
    int flags_;
    const boost::unordered_set<std::size_t>& consensus_;
};

// A graph attribute that lays the DAG out left to right.
struct GraphAttributesWriter
{
    void operator()(std::ostream& out) const { out << "rankdir=\"LR\";" << std::endl; }
};

/// Writes text into a file (truncating it). A file that cannot be written
/// throws, so that a caller never takes a missing file for a written one.
void WriteTextFile(const std::string& fileName, const std::string& text)
{
    std::ofstream out{fileName};
    out << text;
    out.close();
    // The check comes after close so that a failure while flushing is caught as well.
    if (!out) throw std::runtime_error{"could not write " + Utility::QuotedPath(fileName)};
}

}  // namespace

std::string PoaDagImpl::ToGraphViz(const int flags, const PoaResult* const result) const
{
    boost::unordered_set<std::size_t> consensus;
    // Path holds vertex Ids rather than descriptors, so the set is matched against node.Id.
    if (result != nullptr) consensus.insert(result->Path.begin(), result->Path.end());

    std::ostringstream out;
    // Node names come from the vertex_index property, since vertices kept in a list have no
    // built-in index; Prune renumbers it to stay contiguous.
    boost::write_graphviz(out, graph_, VertexLabelWriter{*this, flags, consensus},
                          boost::default_writer{}, GraphAttributesWriter{},
                          boost::get(boost::vertex_index, graph_));
    return out.str();
}

void PoaDagImpl::WriteGraphVizFile(const std::string& fileName, const int flags,
                                   const PoaResult* const result) const
{
    WriteTextFile(fileName, ToGraphViz(flags, result));
}

void PoaDagImpl::WriteCsvFile(const std::string& fileName) const
{
    std::ostringstream out;
    out << "Id,Base,Reads,SpanningReads,Score,ReachingScore\n";
    // Rows follow the topological order, so the enter vertex comes first and the exit vertex last;
    // the scores are those of the last consensus search.
    for (const Vertex v : TopologicalOrder()) {
        const PoaNode& node = graph_[v];
        out << node.Id << ',' << node.Base << ',' << node.Reads << ',' << node.SpanningReads << ','
            << node.Score << ',' << node.ReachingScore << '\n';
    }
    WriteTextFile(fileName, out.str());
}

}  // namespace detail
}  // namespace Poa
}  // namespace Zorvik
