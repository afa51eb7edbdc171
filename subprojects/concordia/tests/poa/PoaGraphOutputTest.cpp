/*
 * Tests the text outputs of graphs and consensus results: GraphViz dot text and files, and CSV
 * files. Expected strings pin the exact layout, the order of edges, the verbose labels and the
 * colouring of consensus vertices, and written dot files must be accepted by the dot program
 * itself. Writing into a directory that doesn't exist must throw std::runtime_error.
 */
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "TextLines.h"
#include "poa/PoaConsensus.h"
#include "poa/PoaDag.h"

using namespace Zorvik;
using namespace Zorvik::Poa;
using Align::AlignMode;

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in{path};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts occurrences, overlapping ones included, since each search restarts one character past the
// last hit.
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

/// True when dot reads the file without complaint.
bool DotParses(const std::string& path)
{
    // DOT_EXECUTABLE names the dot program; -Tcanon renders the file and discards the output,
    // stderr is merged so nothing leaks, and the path is single-quoted so spaces survive the
    // shell.
    const std::string command =
        std::string{DOT_EXECUTABLE} + " -Tcanon -o /dev/null '" + path + "' 2>&1";
    return std::system(command.c_str()) == 0;
}

std::unique_ptr<PoaResult> SmallConsensus()
{
    // Three of the five reads are ACGTTGCA, which becomes the consensus.
    return FindPoaConsensus({"ACGTTGCA", "ACGTTGCA", "ACGTTGCA", "ACGATGCA", "ACGTGCA"});
}

}  // namespace

TEST(PoaGraphOutput, NewGraph)
{
    const PoaDag graph;
    EXPECT_EQ(
        "digraph G {\n"
        "rankdir=\"LR\";\n"
        "0[shape=Mrecord, label=\"{ ^ | 0 }\"];\n"
        "1[shape=Mrecord, label=\"{ $ | 0 }\"];\n"
        "}\n",
        graph.ToGraphViz(0, nullptr));

    const TempDir dir;
    // The CSV holds a header and one row per vertex; enter and exit have all counts and scores at
    // zero.
    graph.WriteCsvFile(dir.File("graph.csv"));
    EXPECT_EQ(
        "Id,Base,Reads,SpanningReads,Score,ReachingScore\n"
        "0,^,0,0,0,0\n"
        "1,$,0,0,0,0\n",
        ReadFile(dir.File("graph.csv")));
}

TEST(PoaGraphOutput, EdgesInCreationOrder)
{
    PoaDag graph;
    graph.ThreadFirstRead("AC");
    // Edges are written in creation order, after all vertices.
    EXPECT_EQ(
        "digraph G {\n"
        "rankdir=\"LR\";\n"
        "0[shape=Mrecord, label=\"{ ^ | 0 }\"];\n"
        "1[shape=Mrecord, label=\"{ $ | 0 }\"];\n"
        "2[shape=Mrecord, label=\"{ A | 1 }\"];\n"
        "3[shape=Mrecord, label=\"{ C | 1 }\"];\n"
        "0->2 ;\n"
        "2->3 ;\n"
        "3->1 ;\n"
        "}\n",
        graph.ToGraphViz(0, nullptr));
}

TEST(PoaGraphOutput, ColourNeedsAResult)
{
    const auto result = SmallConsensus();
    // Without a consensus path, ColorConsensus on the bare graph colours nothing; the result's own
    // ToGraphViz colours each path vertex exactly once.
    EXPECT_EQ(0u, Count(result->Graph.ToGraphViz(ColorConsensus, nullptr), "lightblue"));
    EXPECT_EQ(0u, Count(result->ToGraphViz(0), "lightblue"));
    EXPECT_EQ(result->Path.size(), Count(result->ToGraphViz(ColorConsensus), "lightblue"));
}

TEST(PoaGraphOutput, VerboseLabelsWithTheConsensusFilled)
{
    const auto result = SmallConsensus();
    ASSERT_EQ("ACGTTGCA", result->Sequence);
    const std::string text = result->ToGraphViz(ColorConsensus | VerboseNodes);
    // The first consensus vertex: Id 2, all five reads, score 2*5 - 5 - 0.0001.
    EXPECT_NE(std::string::npos,
              text.find("[shape=Mrecord, style=\"filled\", fillcolor=\"lightblue\" , "
                        "label=\"{ { 2 | A } | { 5 | 5 } | { 5.00 | 5.00 } }\"];"))
        << text;
    EXPECT_NE(std::string::npos, text.find("0[shape=Mrecord, label=\"{ { 0 | ^ } | { 0 | 0 } | "
                                           "{ 0.00 | 0.00 } }\"];"))
        << text;
}

TEST(PoaGraphOutput, DotReadsEveryForm)
{
    const auto result = SmallConsensus();
    const TempDir dir;
    // Each flag value from 0 to 3 is written to a file, compared with the in-memory text and
    // parsed by dot.
    for (const int flags : {0, 1, 2, 3}) {
        const std::string path = dir.File("graph" + std::to_string(flags) + ".dot");
        result->WriteGraphVizFile(path, flags);
        EXPECT_EQ(result->ToGraphViz(flags), ReadFile(path));
        EXPECT_TRUE(DotParses(path)) << ReadFile(path);
    }
}

TEST(PoaGraphOutput, CsvHasOneLinePerVertexInTopologicalOrder)
{
    PoaDag graph;
    for (const char* read : {"ACGT", "ACGT", "AGGT"})
        graph.AddRead(read, DefaultPoaSettings(AlignMode::GLOBAL));
    const auto result = graph.FindConsensus(DefaultPoaSettings(AlignMode::GLOBAL), 0);
    const TempDir dir;
    result->Graph.WriteCsvFile(dir.File("graph.csv"));
    const std::vector<std::string> lines = Lines(ReadFile(dir.File("graph.csv")));
    // One header line plus seven vertices: enter, exit, A, C, G, T, and the G that AGGT puts
    // beside C.
    ASSERT_EQ(1u + 7u, lines.size());
    EXPECT_EQ("Id,Base,Reads,SpanningReads,Score,ReachingScore", lines[0]);
    EXPECT_EQ("0,^,0,0,0,0", lines[1]);
    // A lies on all three reads: 2 × 3 - 3 - 0.0001 = 2.9999, and being first its reaching score
    // is the same.
    EXPECT_EQ("2,A,3,3,2.9999,2.9999", lines[2]);
    EXPECT_EQ("1,$,0,0,0,0", lines.back());
    // Six fields on every line, header included.
    for (const std::string& line : lines)
        EXPECT_EQ(5u, Count(line, ",")) << line;
}

TEST(PoaGraphOutput, UnwritableFileThrows)
{
    const PoaDag graph;
    const TempDir dir;
    // The missing subdirectory makes opening each file fail.
    EXPECT_THROW(graph.WriteCsvFile(dir.File("missing/graph.csv")), std::runtime_error);
    EXPECT_THROW(graph.WriteGraphVizFile(dir.File("missing/graph.dot"), 0, nullptr),
                 std::runtime_error);
}
