#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "align/Align.h"
#include "align/PairwiseAlignment.h"

using namespace Zorvik::Align;

TEST(Align_PairwiseAlignment, transcript_letters_follow_the_columns)
{
    // Columns A/A, C/G, -/T, G/G, T/-, A/A give M, R, I, M, D, M. The reference span 10..15 covers
    // the target's five letters.
    const PairwiseAlignment alignment("AC-GTA", "AGTG-A", 10, 15);
    EXPECT_EQ("MRIMDM", alignment.Transcript());
    EXPECT_EQ("AC-GTA", alignment.Target());
    EXPECT_EQ("AGTG-A", alignment.Query());
    EXPECT_EQ(10u, alignment.ReferenceStart());
    EXPECT_EQ(15u, alignment.ReferenceEnd());
    EXPECT_EQ(6u, alignment.Length());
    EXPECT_EQ(3, alignment.Matches());
    EXPECT_EQ(1, alignment.Mismatches());
    EXPECT_EQ(1, alignment.Insertions());
    EXPECT_EQ(1, alignment.Deletions());
    // Errors here are 1 mismatch + 1 insertion + 1 deletion = 3.
    EXPECT_EQ(3, alignment.Errors());
    // 0.5 is both 3 matches over 6 columns and 1 - 3 errors over 6, so this case does not tell
    // those two readings apart.
    EXPECT_FLOAT_EQ(0.5f, alignment.Accuracy());
}

TEST(Align_PairwiseAlignment, characters_compare_case_sensitively)
{
    // Lower-case 'a' against 'A' is a mismatch, so no case folding happens anywhere in transcript
    // building.
    EXPECT_EQ("RM", PairwiseAlignment("aC", "AC", 0, 2).Transcript());
}

TEST(Align_PairwiseAlignment, empty_alignment_has_accuracy_not_a_number)
{
    const PairwiseAlignment alignment("", "", 0, 0);
    EXPECT_EQ(0u, alignment.Length());
    EXPECT_EQ(0, alignment.Errors());
    // With zero columns the accuracy is NaN rather than 0 or 1, so callers must test for it before
    // comparing.
    EXPECT_TRUE(std::isnan(alignment.Accuracy()));
}

TEST(Align_PairwiseAlignment, malformed_gapped_strings_are_refused)
{
    // Unequal gapped-string lengths cannot form columns.
    try {
        PairwiseAlignment("AC", "A", 0, 0);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("target length must equal query length", e.what());
    }
    try {
        // A column with a gap on both sides is refused; here the second column is '-'/'-'.
        PairwiseAlignment("A-", "A-", 0, 0);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("invalid target and query transcript", e.what());
    }
}

// FromTranscript walks the transcript over the ungapped target and query. It returns nullptr
// unless every letter fits (M needs equal characters, R unequal ones) and both sequences are
// consumed exactly. The results always carry a reference span of 0..0.
TEST(Align_PairwiseAlignment, from_transcript_table)
{
    struct Case
    {
        std::string transcript;
        std::string target;
        std::string query;
        bool fits;
        std::string gappedTarget;
        std::string gappedQuery;
    };
    const std::vector<Case> cases{
        {"", "", "", true, "", ""},
        {"MRID", "ACG", "AGT", true, "AC-G", "AGT-"},
        {"DDII", "AC", "GT", true, "AC--", "--GT"},
        {"MM", "AC", "AG", false, "", ""},   // the second M does not fit
        {"R", "A", "A", false, "", ""},      // equal characters are no mismatch
        {"", "A", "", false, "", ""},
        {"", "", "A", false, "", ""},
        {"M", "AC", "A", false, "", ""},     // target left over
        {"MMM", "AC", "AC", false, "", ""},  // past both ends
        {"MD", "A", "A", false, "", ""},     // past the target's end
        {"MI", "A", "A", false, "", ""},     // past the query's end
        {"MX", "AC", "AC", false, "", ""},   // not a transcript letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transcript + " " + c.target + " " + c.query);
        const auto alignment = PairwiseAlignment::FromTranscript(c.transcript, c.target, c.query);
        ASSERT_EQ(c.fits, alignment != nullptr);
        if (!alignment) continue;
        EXPECT_EQ(c.transcript, alignment->Transcript());
        EXPECT_EQ(c.gappedTarget, alignment->Target());
        EXPECT_EQ(c.gappedQuery, alignment->Query());
        EXPECT_EQ(0u, alignment->ReferenceStart());
        EXPECT_EQ(0u, alignment->ReferenceEnd());
    }
}

// After linear-space alignment, LEFT justification moves each gap to the leftmost spot in its run
// of equal characters, and RIGHT to the rightmost. An empty `unjustified` field means the raw
// transcript is not checked for that case.
TEST(Align_JustifyTranscript, linear_space_alignments_justified_both_ways)
{
    struct Case
    {
        std::string target;
        std::string query;
        std::string unjustified;
        JustifyDirection direction;
        std::string transcript;
        std::string gappedTarget;
        std::string gappedQuery;
    };
    const auto L = JustifyDirection::LEFT;
    const auto R = JustifyDirection::RIGHT;
    const std::vector<Case> cases{
        {"AAC", "AC", "MDM", L, "DMM", "AAC", "-AC"},
        {"AAC", "AC", "MDM", R, "MDM", "AAC", "A-C"},
        {"CAAAT", "CAT", "", L, "MDDMM", "CAAAT", "C--AT"},
        {"CAAAT", "CAT", "", R, "MMDDM", "CAAAT", "CA--T"},
        {"CAT", "CAAAT", "", L, "MIIMM", "C--AT", "CAAAT"},
        {"CAT", "CAAAT", "", R, "MMIIM", "CA--T", "CAAAT"},
        {"GGGG", "G", "", L, "DDDM", "GGGG", "---G"},
        {"GGGG", "G", "", R, "MDDD", "GGGG", "G---"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target + " / " + c.query);
        const auto alignment = AlignLinearSpace(c.target, c.query);
        ASSERT_TRUE(alignment);
        if (!c.unjustified.empty()) {
            EXPECT_EQ(c.unjustified, alignment->Transcript());
        }
        // Justification changes the alignment in place, rewriting its gapped strings and
        // transcript together.
        JustifyTranscript(*alignment, c.direction);
        EXPECT_EQ(c.transcript, alignment->Transcript());
        EXPECT_EQ(c.gappedTarget, alignment->Target());
        EXPECT_EQ(c.gappedQuery, alignment->Query());
    }
}

// Gaps slide only across characters equal to the gapped-over one, so the number of matches never
// changes. The rebuilt transcript must equal the one a fresh alignment of the justified strings
// would give.
TEST(Align_JustifyTranscript, gaps_move_only_inside_runs_of_equal_characters)
{
    struct Case
    {
        std::string target;
        std::string query;
        JustifyDirection direction;
        std::string justifiedTarget;
        std::string justifiedQuery;
    };
    const auto L = JustifyDirection::LEFT;
    const auto R = JustifyDirection::RIGHT;
    const std::vector<Case> cases{
        {"AAAC", "-A-C", L, "AAAC", "--AC"},
        {"AAAC", "-A-C", R, "AAAC", "A--C"},
        {"ACT", "A-T", L, "ACT", "A-T"},  // not a repeat: nothing moves
        {"ACT", "A-T", R, "ACT", "A-T"},
        {"A", "A", L, "A", "A"},          // one column: no change
        {"-", "A", R, "-", "A"},
        {"", "", L, "", ""},
        {"TAA-G", "TA-AG", L, "TA-AG", "T-AAG"},  // a deletion and an insertion in one run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target + " / " + c.query);
        PairwiseAlignment alignment(c.target, c.query, 0, 0);
        const int matches = alignment.Matches();
        JustifyTranscript(alignment, c.direction);
        EXPECT_EQ(c.justifiedTarget, alignment.Target());
        EXPECT_EQ(c.justifiedQuery, alignment.Query());
        EXPECT_EQ(PairwiseAlignment(c.justifiedTarget, c.justifiedQuery, 0, 0).Transcript(),
                  alignment.Transcript());
        EXPECT_EQ(matches, alignment.Matches());
    }
}

TEST(Align_TargetToQueryPositions, table)
{
    using Positions = std::vector<int>;
    EXPECT_EQ((Positions{0, 1, 2, 3}), TargetToQueryPositions("MDIM"));
    EXPECT_EQ((Positions{0}), TargetToQueryPositions(""));
    EXPECT_EQ((Positions{3}), TargetToQueryPositions("III"));
    EXPECT_EQ((Positions{0, 0, 0}), TargetToQueryPositions("DD"));
    EXPECT_EQ((Positions{2, 3, 4}), TargetToQueryPositions("IIRM"));
    EXPECT_EQ((Positions{0, 2, 3, 3, 5}), TargetToQueryPositions("MIRDMI"));
    // The alignment overload reads its transcript, here M, D, I, M.
    EXPECT_EQ((Positions{0, 1, 2, 3}),
              TargetToQueryPositions(PairwiseAlignment("AC-G", "A-TG", 0, 3)));
    try {
        // A letter outside M, R, I, D raises runtime_error "unreachable".
        TargetToQueryPositions("MX");
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("unreachable", e.what());
    }
}

TEST(Align_ClipAlignment, keeps_the_columns_of_the_target_window)
{
    // Target positions of the columns: 10, 11, 12 (insertion), 12, 13, 14.
    const PairwiseAlignment alignment("AC-GTA", "ACTG-A", 10, 15);
    struct Case
    {
        size_t start;
        size_t end;
        std::string target;
        std::string query;
        size_t clippedStart;
        size_t clippedEnd;
    };
    // The window is [start, end) in target coordinates. An insertion is kept only when target
    // letters of the window lie on both sides of it. Windows reaching past the alignment are cut
    // to its span, so 5..11 becomes 10..11.
    const std::vector<Case> cases{
        {11, 13, "C-G", "CTG", 11, 13},  // an insertion inside the window stays
        {12, 14, "GT", "G-", 12, 14},    // the insertion just before the window goes
        {10, 12, "AC", "AC", 10, 12},    // the insertion just after the window goes
        {0, 100, "AC-GTA", "ACTG-A", 10, 15},
        {14, 15, "A", "A", 14, 15},
        {5, 11, "A", "A", 10, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
        const PairwiseAlignment clipped = ClipAlignment(alignment, c.start, c.end);
        EXPECT_EQ(c.target, clipped.Target());
        EXPECT_EQ(c.query, clipped.Query());
        EXPECT_EQ(c.clippedStart, clipped.ReferenceStart());
        EXPECT_EQ(c.clippedEnd, clipped.ReferenceEnd());
    }
}

TEST(Align_ClipAlignment, windows_outside_the_alignment_are_refused)
{
    const PairwiseAlignment alignment("ACGTA", "ACGTA", 10, 15);
    // The windows [15,20) starting at the end, [5,10) ending at the start, the empty [12,12) and
    // the reversed [13,11) are all refused.
    for (const auto& window : std::vector<std::pair<size_t, size_t>>{{15, 20}, {5, 10}, {12, 12}, {13, 11}}) {
        try {
            ClipAlignment(alignment, window.first, window.second);
            ADD_FAILURE() << "no exception for " << window.first << ".." << window.second;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ("Clipping query does not overlap alignment", e.what());
        }
    }
}

TEST(Align_ClipAlignment, semiglobal_alignments_clip_in_target_coordinates)
{
    // This semi-global alignment covers target 3..7, as in the alignment table.
    const auto alignment =
        Align("CCCACGTCCC", "ACGT", AlignConfig{AlignParams{2, -1, -2, -2}, AlignMode::SEMIGLOBAL});
    // The window 4..6 is in whole-target coordinates, so it selects the aligned target's second
    // and third letters, "CG".
    const PairwiseAlignment clipped = ClipAlignment(*alignment, 4, 6);
    EXPECT_EQ("CG", clipped.Target());
    EXPECT_EQ("CG", clipped.Query());
}
