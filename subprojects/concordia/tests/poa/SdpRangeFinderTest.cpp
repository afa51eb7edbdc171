/*
 * Checks how SDP anchors become per-vertex bands of read rows on the POA graph, and that those
 * bands reach the aligner. FixedAnchors feeds chosen anchors to Init, which takes the graph, the
 * vertex Ids of the consensus path, the path's sequence and the read. AlignableRange then gives
 * each vertex's band as a half-open ReadInterval. An anchor pairs a consensus position with a read
 * row, and ChainIds numbers the read vertices from 2, so anchor {2, 10} lands on Id 4. Every
 * expected value fits a band that reaches 30 rows to each side of the anchor's row and is clipped
 * to [0, read length).
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "poa/PoaConsensus.h"
#include "poa/PoaDagImpl.h"
#include "poa/SdpRangeFinder.h"

using namespace Zorvik;
using namespace Zorvik::Poa;
using namespace Zorvik::Poa::detail;
using Align::AlignMode;

namespace {

/// A range finder whose anchors are given in advance.
class FixedAnchors : public SdpRangeFinder
{
public:
    explicit FixedAnchors(std::vector<SdpAnchor> anchors) : anchors_{std::move(anchors)} {}

    // Ignores both sequences and returns a copy of the stored list on every call, so each test
    // sets its anchors directly.
    std::vector<SdpAnchor> FindAnchors(const std::string&, const std::string&) override
    {
        return anchors_;
    }

private:
    std::vector<SdpAnchor> anchors_;
};

/// The Ids of the read vertices of a single-read graph, in read order.
std::vector<std::size_t> ChainIds(const std::size_t length)
{
    std::vector<std::size_t> ids;
    // Ids 0 and 1 are left out: the tests below expect vertex 0 to act as the enter vertex before
    // the first read base, and vertex 1 as the vertex after the last.
    for (std::size_t k = 0; k < length; ++k)
        ids.push_back(2 + k);
    return ids;
}

}  // namespace

TEST(ReadInterval, TextForm)
{
    struct Case
    {
        ReadInterval interval;
        const char* text;
    };
    // The default interval is empty and prints as [inf, -inf); EmptyLeft prints as inf on its own.
    for (const Case& c : {Case{ReadInterval{0, 25}, "[0, 25)"}, Case{ReadInterval{}, "[inf, -inf)"},
                          Case{ReadInterval{-3, 7}, "[-3, 7)"},
                          Case{ReadInterval{ReadInterval::EmptyLeft, 4}, "[inf, 4)"}}) {
        EXPECT_EQ(c.text, c.interval.ToString());
    }
    EXPECT_TRUE(ReadInterval{}.IsEmpty());
    // Union gives the smallest interval holding both sides: an empty side adds nothing, and [1, 4)
    // with [2, 9) gives [1, 9).
    EXPECT_EQ((ReadInterval{2, 9}), Union(ReadInterval{}, ReadInterval{2, 9}));
    EXPECT_EQ((ReadInterval{1, 9}), Union(ReadInterval{1, 4}, ReadInterval{2, 9}));
}

TEST(SdpRangeFinder, AnchoredVertexGetsAWindowClippedToTheRead)
{
    PoaDagImpl graph;
    graph.ThreadFirstRead("ACGTA");
    FixedAnchors finder{{{2, 10}}};
    finder.Init(graph, ChainIds(5), "ACGTA", std::string(25, 'A'));
    // Anchor row 10 gives 10 - 30 = -20 and 10 + 30 = 40, which clip to the 25-row read as [0,
    // 25).
    EXPECT_EQ((ReadInterval{0, 25}), finder.AlignableRange(4));
}

TEST(SdpRangeFinder, BandsPassOnOneRowPerVertex)
{
    PoaDagImpl graph;
    graph.ThreadFirstRead("ACGT");
    FixedAnchors finder{{{0, 35}}};
    finder.Init(graph, ChainIds(4), "ACGT", std::string(40, 'A'));
    // Anchor {0, 35} sits on Id 2: 35 - 30 = 5, and 35 + 30 = 65 clipped to 40, give [5, 40).
    EXPECT_EQ((ReadInterval{5, 40}), finder.AlignableRange(2));
    // Forward from the anchor, clipped to the read length.
    EXPECT_EQ((ReadInterval{6, 40}), finder.AlignableRange(3));
    EXPECT_EQ((ReadInterval{7, 40}), finder.AlignableRange(4));
    EXPECT_EQ((ReadInterval{8, 40}), finder.AlignableRange(5));
    // Vertex 1 comes after Id 5, so its band starts one row past Id 5's [8, 40).
    EXPECT_EQ((ReadInterval{9, 40}), finder.AlignableRange(1));
    // Backward to the enter vertex.
    EXPECT_EQ((ReadInterval{4, 39}), finder.AlignableRange(0));
}

TEST(SdpRangeFinder, ForwardAndBackwardBandsAreJoined)
{
    PoaDagImpl graph;
    graph.ThreadFirstRead(std::string(80, 'A'));
    FixedAnchors finder{{{0, 0}, {70, 100}}};
    // [0, 30) moved forward 40 rows gives [40, 70), and [70, 120) moved back 30 rows gives [40,
    // 90); the expected band is the union of the two.
    finder.Init(graph, ChainIds(80), std::string(80, 'A'), std::string(120, 'A'));
    // Position 40: forward from the first anchor (0, 30) shifted 40 rows,
    // backward from the second (70, 120) shifted 30 rows back.
    EXPECT_EQ((ReadInterval{40, 90}), finder.AlignableRange(2 + 40));
}

TEST(SdpRangeFinder, UnreachedVertexKeepsTheEmptyBand)
{
    PoaDagImpl graph;
    graph.ThreadFirstRead("ACGT");
    graph.ThreadFirstRead("TTTT");  // a second chain beside the first
    FixedAnchors finder{{{1, 5}}};
    // Ids 6 to 9 belong to the second chain, which is not on the given path, so their bands stay
    // empty; Id 10 is past the last vertex and throws.
    finder.Init(graph, ChainIds(4), "ACGT", "ACGTACGT");
    for (std::size_t id = 6; id < 10; ++id) {
        EXPECT_TRUE(finder.AlignableRange(id).IsEmpty());
        EXPECT_EQ("[inf, -inf)", finder.AlignableRange(id).ToString());
    }
    EXPECT_THROW(finder.AlignableRange(10), std::out_of_range);
}

TEST(SdpRangeFinder, PathIdOutsideTheGraphIsRefused)
{
    PoaDagImpl graph;
    graph.ThreadFirstRead("ACGT");
    FixedAnchors finder{{}};
    // Id 42 is not in the graph, so Init throws out_of_range even though no anchors are given.
    EXPECT_THROW(finder.Init(graph, {2, 3, 42}, "ACG", "ACGT"), std::out_of_range);
}

TEST(SdpRangeFinder, WideBandAlignsLikeNoBand)
{
    const Align::AlignConfig config = DefaultPoaSettings(AlignMode::GLOBAL);
    PoaDagImpl banded;
    banded.AddRead("ACGTTGCA", config);
    // Copying the one-read graph gives both alignments the same starting state.
    PoaDagImpl plain{banded};

    std::vector<SdpAnchor> anchors;
    // One anchor per position on the diagonal gives every vertex a band wider than the 8-row read,
    // so the banded alignment must choose the same path and build the same graph as the unbanded
    // one.
    for (std::size_t i = 0; i < 8; ++i)
        anchors.push_back(SdpAnchor{i, i});
    FixedAnchors finder{anchors};
    std::vector<std::size_t> bandedPath;
    std::vector<std::size_t> plainPath;
    banded.AddRead("ACGATGCA", config, &finder, &bandedPath);
    plain.AddRead("ACGATGCA", config, nullptr, &plainPath);
    EXPECT_EQ(plainPath, bandedPath);
    EXPECT_EQ(plain.ToGraphViz(0, nullptr), banded.ToGraphViz(0, nullptr));
}

TEST(SdpRangeFinder, NarrowBandLimitsTheColumns)
{
    const Align::AlignConfig config = DefaultPoaSettings(AlignMode::SEMIGLOBAL);
    PoaDagImpl graph;
    graph.AddRead(std::string(100, 'A') + "CCCCC", config);
    FixedAnchors finder{{{100, 40}}};
    // Consensus position 100 is the first C, after the 100 As, so the anchor sits at Id 102 and
    // read row 40.
    const auto matrix = graph.AlignRead(std::string(80, 'A'), config, &finder);
    const auto& impl = dynamic_cast<const PoaAlignmentMatrixImpl&>(*matrix);
    // The first C (Id 102) is anchored at read row 40: rows [10, 71).
    const PoaColumn& anchored = impl.Column(graph.VertexOfId(102));
    EXPECT_EQ(10u, anchored.BeginRow);
    EXPECT_EQ(71u, anchored.EndRow);
    // The first A is 100 vertices before it: its band is clipped at row 0.
    const PoaColumn& first = impl.Column(graph.VertexOfId(2));
    // Moving back 100 rows puts both ends below zero, and the column is expected to keep only row
    // 0, [0, 1).
    EXPECT_EQ(0u, first.BeginRow);
    EXPECT_EQ(1u, first.EndRow);
}
