/*
 * Tests building no-call consensus chunks and joining several chunks into one. Chunk makes a chunk
 * over a window with the same quality for every base. Joining sorts the given list in place by
 * window before it checks the list, so the tests also inspect the input's order after the call.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ExpectError.h"
#include "window/ConsensusChunk.h"

using namespace Zorvik::Consensus;

namespace {

ConsensusChunk Chunk(const std::string& name, uint64_t start, uint64_t end,
                     const std::string& bases, uint8_t quality)
{
    return {{name, {start, end}}, bases, std::vector<uint8_t>(bases.size(), quality)};
}

}  // namespace

TEST(ConsensusChunk, NoCallStyles)
{
    const ReferenceWindow window{"chr1", {10, 16}};
    struct Case
    {
        NoCallStyle style;
        std::string bases;
        std::string sequence;
    };
    // NO_CALL writes one N per base, REFERENCE copies the bases with their case, and
    // LOWERCASE_REFERENCE lowers letters while leaving - and * as they are.
    const std::vector<Case> cases = {
        {NO_CALL, "ACGT", "NNNN"},
        {REFERENCE, "ACgTn", "ACgTn"},
        {LOWERCASE_REFERENCE, "ACGT", "acgt"},
        {LOWERCASE_REFERENCE, "NaC-*", "nac-*"},
        {NO_CALL, "", ""},
    };
    for (const auto& c : cases) {
        const ConsensusChunk chunk = NoCallConsensus(c.style, window, c.bases);
        EXPECT_EQ(window, chunk.Window);
        EXPECT_EQ(c.sequence, chunk.Sequence);
        // Bases shorter than the window (past the reference end) give a
        // shorter chunk.
        EXPECT_EQ(std::vector<uint8_t>(c.bases.size(), 0), chunk.Qualities);
    }
    // Style 3 is not one of the known styles, and the call must fail with exactly this message.
    ExpectError<std::runtime_error>(
        [&] { NoCallConsensus(static_cast<NoCallStyle>(3), window, "ACGT"); },
        "Unknown call style!");
}

TEST(ConsensusChunk, JoinSortsAndConcatenates)
{
    std::vector<ConsensusChunk> single = {Chunk("chr1", 0, 4, "ACGT", 7)};
    const ConsensusChunk same = JoinConsensusChunks(single);
    EXPECT_EQ(single.front().Window, same.Window);
    EXPECT_EQ("ACGT", same.Sequence);
    EXPECT_EQ(std::vector<uint8_t>(4, 7), same.Qualities);

    // Sorted by start, the chunks hold AAA, GG and T. The joined window runs from 0 to the last
    // end, 250, and each base keeps its own chunk's quality; sequence lengths need not match
    // window widths.
    std::vector<ConsensusChunk> chunks = {Chunk("chr1", 100, 200, "GG", 2),
                                          Chunk("chr1", 0, 100, "AAA", 1),
                                          Chunk("chr1", 200, 250, "T", 3)};
    const ConsensusChunk joined = JoinConsensusChunks(chunks);
    EXPECT_EQ((ReferenceWindow{"chr1", {0, 250}}), joined.Window);
    EXPECT_EQ("AAAGGT", joined.Sequence);
    EXPECT_EQ((std::vector<uint8_t>{1, 1, 1, 2, 2, 3}), joined.Qualities);
    EXPECT_EQ(0u, chunks.front().Window.Start());  // sorted in place
}

TEST(ConsensusChunk, JoinRefusesEmptyAndGappedLists)
{
    std::vector<ConsensusChunk> none;
    ExpectError<std::runtime_error>([&] { JoinConsensusChunks(none); },
                                    "cannot join empty Consensus chunk list");

    // After sorting, [0, 100) is followed by [150, 200), which leaves positions 100 to 150
    // uncovered.
    std::vector<ConsensusChunk> gapped = {Chunk("chr1", 150, 200, "C", 0),
                                          Chunk("chr1", 0, 100, "A", 0)};
    ExpectError<std::runtime_error>([&] { JoinConsensusChunks(gapped); },
                                    "Consensus chunks must be contiguous");
    EXPECT_EQ(0u, gapped.front().Window.Start());  // stays sorted

    // The ends meet at 100, but windows on different sequences are not contiguous.
    std::vector<ConsensusChunk> twoSequences = {Chunk("chr1", 0, 100, "A", 0),
                                                Chunk("chr2", 100, 200, "C", 0)};
    ExpectError<std::runtime_error>([&] { JoinConsensusChunks(twoSequences); },
                                    "Consensus chunks must be contiguous");
}
