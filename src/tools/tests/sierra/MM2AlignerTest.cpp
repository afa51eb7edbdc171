/*
 * Tests the minimap2 wrapper: turning a minimap2 CIGAR into BAM operations, the gap density check,
 * the MM2Aligner presets, suppression of the self hit, MapRecord, the limit that ValidAlignment
 * puts on CIGAR size, and the runs that end with an error. FakeAlignment builds an mm_reg1_t by
 * hand, with a calloc'd mm_extra_t that carries a packed CIGAR, and Op packs each operation. This
 * lets the conversion and validity checks run without the aligner. The other tests align random
 * sequences, seeded so that runs repeat, against references built from the same bases.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "MM2Helper.h"
#include "record/BamRecord.h"
#include "tests/sierra/ClusterTestUtils.h"

using namespace Zorvik;
using Zorvik::tests::MakeRead;
using Zorvik::tests::RandomBases;

namespace {

// Joins each operation's length and letter, e.g. "5S40M2I46M7S".
std::string CigarText(const std::vector<BAM::CigarOperation>& cigar)
{
    std::string text;
    for (const auto& op : cigar)
        text += std::to_string(op.Length()) + op.Char();
    return text;
}

// A minimap2 alignment as the library hands it out: malloc'd CIGAR block.
struct FakeAlignment
{
    // The CIGAR words trail the mm_extra_t header, so one calloc reserves room for both. It also
    // leaves every other field of the extra block zeroed.
    FakeAlignment(int qs, int qe, bool reverse, const std::vector<uint32_t>& ops)
    {
        reg.qs = qs;
        reg.qe = qe;
        reg.rev = reverse ? 1 : 0;
        reg.p = static_cast<mm_extra_t*>(
            std::calloc(1, sizeof(mm_extra_t) + ops.size() * sizeof(uint32_t)));
        reg.p->n_cigar = static_cast<uint32_t>(ops.size());
        for (size_t i = 0; i < ops.size(); ++i)
            reg.p->cigar[i] = ops[i];
    }
    // Released with free to match the calloc.
    ~FakeAlignment() { std::free(reg.p); }
    mm_reg1_t reg{};
};

// The length goes above the low four bits, which hold the code: Op(40, 0) is 640. In the cases
// below, code 0 becomes M, 1 I, 2 D, 3 N, 4 = and 5 X.
uint32_t Op(uint32_t length, uint32_t code)
{
    return length << 4 | code;
}

}  // namespace

// The query is 100 bases long. Clipping comes from qs and qe: a forward hit over 5..93 gets 5S in
// front and 100 - 93 = 7S at the end. The reverse hit swaps the two clips to 7S and 5S.
TEST(ClusterCigar, ConvertsOperationsAndClipsByStrand)
{
    tests::AllowMatchOperations allow;
    struct Case
    {
        int qs, qe;
        bool reverse;
        std::vector<uint32_t> ops;
        std::string expected;
    };
    const int length = 100;
    const std::vector<Case> cases{
        {5, 93, false, {Op(40, 0), Op(2, 1), Op(46, 0)}, "5S40M2I46M7S"},
        {5, 93, true, {Op(40, 0), Op(2, 1), Op(46, 0)}, "7S40M2I46M5S"},
        {0, 100, false, {Op(50, 0), Op(3, 2), Op(4, 3), Op(50, 0)}, "50M3D4N50M"},
        {0, 90, false, {Op(90, 4)}, "90=10S"},
        {3, 100, false, {Op(97, 5)}, "3S97X"},
    };
    for (const auto& c : cases) {
        FakeAlignment alignment{c.qs, c.qe, c.reverse, c.ops};
        EXPECT_EQ(c.expected, CigarText(ToBamCigar(alignment.reg, length))) << c.expected;
    }
    // A zeroed alignment has no extra block, and so gives an empty CIGAR.
    mm_reg1_t noCigar{};
    EXPECT_TRUE(ToBamCigar(noCigar, length).empty());
}

// A window counts as dense when its gaps exceed the limit. 11 inserted bases pass a limit of 10,
// while 10 do not.
TEST(ClusterCigar, DenseGapWindowCountsGapsInAnyTwentyPositions)
{
    tests::AllowMatchOperations allow;
    struct Case
    {
        std::vector<BAM::CigarOperation> cigar;
        int limit;
        bool expected;
    };
    using C = BAM::CigarOperation;
    const std::vector<Case> cases{
        {{C{'=', 30}, C{'I', 11}, C{'=', 30}}, 10, true},
        {{C{'=', 30}, C{'I', 10}, C{'=', 30}}, 10, false},
        // Gaps of different kinds within 20 positions add up: the last 20
        // positions up to the N hold 3 I, 4 D and 3 N.
        {{C{'=', 30}, C{'I', 4}, C{'M', 5}, C{'D', 4}, C{'M', 5}, C{'N', 3}, C{'=', 30}}, 9, true},
        {{C{'=', 30}, C{'I', 4}, C{'M', 5}, C{'D', 4}, C{'M', 5}, C{'N', 3}, C{'=', 30}},
         10,
         false},
        // The same gaps spread over more than 20 positions do not.
        {{C{'=', 30}, C{'I', 4}, C{'M', 15}, C{'D', 4}, C{'M', 15}, C{'N', 3}, C{'=', 30}},
         5,
         false},
        // Soft clips count as positions but not as gaps.
        {{C{'S', 50}, C{'D', 6}, C{'M', 50}}, 5, true},
        {{C{'S', 50}, C{'D', 5}, C{'M', 50}}, 5, false},
        {{}, 0, false},
    };
    // The last cases show that the soft clip of 50 adds no gaps, so the result depends on the 6 or
    // 5 deleted bases alone, and an empty CIGAR is never dense.
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].expected, HasDenseGapWindow(cases[i].cigar, cases[i].limit))
            << "case " << i;
}

// Bases 100..900 of the reference map back to 100..900 on the forward strand. The reverse
// complement of bases 300..1000 maps onto the reverse strand starting at 300.
TEST(ClusterAligner, FineAlignFindsForwardAndReverseHitsWithCigar)
{
    const std::string reference = RandomBases(1200, 1);
    MM2Aligner aligner{{{"ref", reference}}, FINE_ALIGN, 1};

    auto forward = MakeRead(0, "q", reference.substr(100, 800));
    const MM2Result result = aligner.Align(forward);
    ASSERT_GE(result.NumAlignments, 1);
    EXPECT_TRUE(result.ValidAlignment(0));
    EXPECT_EQ(0, result.Alignments[0].rid);
    EXPECT_EQ(100, result.Alignments[0].rs);
    EXPECT_EQ(900, result.Alignments[0].re);
    EXPECT_EQ(0, result.Alignments[0].rev);

    const std::string reverse = tests::ReverseComplement(reference.substr(300, 700));
    const MM2Result reverseResult = aligner.Align(MakeRead(1, "r", reverse));
    ASSERT_GE(reverseResult.NumAlignments, 1);
    EXPECT_EQ(1, reverseResult.Alignments[0].rev);
    EXPECT_EQ(300, reverseResult.Alignments[0].rs);
}

// The chain presets still report a hit for the full reference, but it carries no CIGAR, so it is
// not valid.
TEST(ClusterAligner, ChainPresetsGiveNoCigarAndNoUsableAlignment)
{
    const std::string reference = RandomBases(1000, 2);
    for (const AlignMode mode : {FINE_CHAIN, COARSE_CHAIN}) {
        MM2Aligner aligner{{{"ref", reference}}, mode, 1};
        const MM2Result result = aligner.Align(MakeRead(0, "q", reference));
        ASSERT_GE(result.NumAlignments, 1) << mode;
        EXPECT_FALSE(result.ValidAlignment(0));
        EXPECT_TRUE(ToBamCigar(result.Alignments[0], 1000).empty());
    }
}

// A hit with qs below 100 and qe within 100 of the query's end would cover both flanks. No hit may
// do that under any of the four presets or in either direction.
TEST(ClusterAligner, ChainsAreNotJoinedAcrossAnExonLongerThanTheBand)
{
    // Two isoforms: exons of 450 and 680 bases with or without one of 60 or
    // 100 bases between them (more than any preset's band of 50 or 10).
    // Aligned onto each other, no alignment may span both flanks.
    for (const size_t exon : {60, 100}) {
        const std::string head = RandomBases(450, 40 + static_cast<unsigned>(exon));
        const std::string tail = RandomBases(680, 41 + static_cast<unsigned>(exon));
        const std::string withExon = head + RandomBases(exon, 42) + tail;
        const std::string without = head + tail;
        for (const AlignMode mode : {FINE_ALIGN, COARSE_ALIGN, FINE_CHAIN, COARSE_CHAIN}) {
            for (const auto& pair : {std::make_pair(withExon, without),
                                     std::make_pair(without, withExon)}) {
                MM2Aligner aligner{{{"isoform", pair.first}}, mode, 1};
                const MM2Result result = aligner.Align(MakeRead(0, "read", pair.second));
                ASSERT_GE(result.NumAlignments, 1) << exon << " " << mode;
                for (int i = 0; i < result.NumAlignments; ++i) {
                    const mm_reg1_t& alignment = result.Alignments[i];
                    EXPECT_FALSE(alignment.qs < 100 &&
                                 alignment.qe > static_cast<int>(pair.second.size()) - 100)
                        << "exon " << exon << ", preset " << mode << ": " << alignment.qs << "-"
                        << alignment.qe;
                }
            }
        }
    }
}

// The query has the reference's name and bases, so its only hit would be the diagonal one, and no
// alignment is reported.
TEST(ClusterAligner, DiagonalSelfHitIsSuppressed)
{
    // The query is the reference itself, under the same name.
    const std::string sequence = RandomBases(800, 3);
    MM2Aligner aligner{{{"self", sequence}}, FINE_ALIGN, 1};
    const MM2Result result = aligner.Align(MakeRead(0, "self", sequence));
    EXPECT_EQ(0, result.NumAlignments);
}

// MapRecord needs the read's own record, so one is attached. The query is bases 50..950 and lands
// there on reference 0.
TEST(ClusterAligner, MapRecordPlacesTheQueryOnTheReference)
{
    tests::AllowMatchOperations allow;
    const std::string reference = RandomBases(1000, 4);
    MM2Aligner aligner{{{"ref", reference}}, FINE_ALIGN, 1};
    auto read = MakeRead(0, "movie/1/ccs", reference.substr(50, 900));
    read->Record = std::make_unique<BAM::BamRecord>();
    read->Record->Impl().Name(read->Name);
    read->Record->Impl().SetSequenceAndQualities(read->Sequence, std::string{});

    const MM2Result result = aligner.Align(read);
    ASSERT_GE(result.NumAlignments, 1);
    const BAM::BamRecord mapped = result.MapRecord(0);
    EXPECT_EQ(0, mapped.ReferenceId());
    EXPECT_EQ(50, mapped.ReferenceStart());
    EXPECT_EQ(950, mapped.ReferenceEnd());
    EXPECT_TRUE(mapped.IsMapped());
}

// Only the operation count matters here: the calloc'd CIGAR words stay zero. 65536 operations make
// alignment 0 unusable, while 65535 leave alignment 1 usable.
TEST(ClusterAligner, TooManyCigarOperationsAreNotUsable)
{
    std::vector<uint32_t> ops;
    for (int i = 0; i < 65536; ++i)
        ops.push_back(Op(1, i % 2 == 0 ? 0 : 1));
    auto* regs = static_cast<mm_reg1_t*>(std::calloc(2, sizeof(mm_reg1_t)));
    for (int r = 0; r < 2; ++r) {
        const size_t n = r == 0 ? ops.size() : ops.size() - 1;
        regs[r].p =
            static_cast<mm_extra_t*>(std::calloc(1, sizeof(mm_extra_t) + n * sizeof(uint32_t)));
        regs[r].p->n_cigar = static_cast<uint32_t>(n);
    }
    // The result takes over regs and the blocks it points to.
    const MM2Result result{2, regs, MakeRead(0, "q", "ACGT")};  // frees what it holds
    EXPECT_FALSE(result.ValidAlignment(0));
    EXPECT_TRUE(result.ValidAlignment(1));
}

// Any index into a result without alignments ends the process with code 1.
TEST(ClusterAlignerDeathTest, OutOfBoundIndexEndsTheRun)
{
    const MM2Result result{0, nullptr, MakeRead(0, "q", "ACGT")};
    EXPECT_EXIT(result.ValidAlignment(0), testing::ExitedWithCode(1),
                "OUT OF BOUND! Please report this error along with the data used.");
}

TEST(ClusterAlignerDeathTest, UnknownPresetEndsTheRun)
{
    // The integer 4 is not one of the AlignMode values, and so it ends the run during
    // construction.
    EXPECT_EXIT((MM2Aligner{{{"r", "ACGTACGTACGTACGTACGT"}}, static_cast<AlignMode>(4), 1}),
                testing::ExitedWithCode(1), "Unknown AlignMode.");
}
