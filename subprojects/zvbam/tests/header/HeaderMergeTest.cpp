/*
 * Tests BamHeader::Merge and operator+=, which fold another header's read groups, programs and
 * comments into this one. Before changing anything, Merge checks the sort order, the zq version
 * and, for a coordinate-sorted header, the @SQ list. It gathers every mismatch into a single
 * runtime_error message and leaves both headers untouched when it refuses. Make builds a header
 * from SAM text plus a sort order and version, and Snapshot reduces a header to a string so
 * "unchanged" can be checked by comparison.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "header/BamHeader.h"

using namespace Zorvik::BAM;

namespace {

// kSq1 and kSq2 share chr1 but differ in their second sequence, so their lists count as
// mismatched.
const std::string kSq1 = "@SQ\tSN:chr1\tLN:100\n@SQ\tSN:chr2\tLN:200\n";
const std::string kSq2 = "@SQ\tSN:chr1\tLN:100\n@SQ\tSN:chr3\tLN:300\n";

// The zq version is set only when given, so an empty argument leaves the parsed header's version
// text empty.
BamHeader Make(const std::string& sortOrder, const std::string& zq, const std::string& sq,
               const std::string& rest = std::string{})
{
    BamHeader header = BamHeader::ParseSamText(sq + rest);
    header.SortOrder(sortOrder);
    if (!zq.empty()) header.SetZqBamVersion(zq);
    return header;
}

// Fixes everything observable of a header, for "unchanged" checks.
std::string Snapshot(const BamHeader& header)
{
    // Each part carries a kind prefix and a separator, so moving an entry from one list to another
    // changes the snapshot.
    std::string text = header.Version() + "|" + header.SortOrder() + "|" + header.ZqBamVersion();
    for (const auto& id : header.ReadGroupIds()) text += "|rg:" + id;
    for (const auto& id : header.ProgramIds()) text += "|pg:" + id;
    for (const auto& name : header.SequenceNames()) text += "|sq:" + name;
    for (const auto& comment : header.Comments()) text += "|co:" + comment;
    return text;
}

}  // namespace

TEST(HeaderMergeTest, EveryRefusedCombinationLeavesBothHeadersUnchanged)
{
    // Each reason line is indented two spaces and ends with a newline. Reasons always appear in
    // the order sort order, version, sequences.
    const std::string sortLine = "  mismatched sort orders (@HD:SO) : (";
    struct Case
    {
        std::string thisSort, thisZq, thisSq;
        std::string otherSort, otherZq, otherSq;
        std::string message;
    };
    const Case cases[] = {
        // sort order only
        {"coordinate", "3.0.5", kSq1, "queryname", "3.0.5", kSq1,
         sortLine + "coordinate, queryname)\n"},
        // sort order and sequences
        {"coordinate", "3.0.5", kSq1, "queryname", "3.0.5", kSq2,
         sortLine + "coordinate, queryname)\n  mismatched sequence lists (@SQ entries)\n"},
        // sequences are compared only when this header is coordinate-sorted
        {"queryname", "3.0.5", kSq1, "coordinate", "3.0.5", kSq2,
         sortLine + "queryname, coordinate)\n"},
        // sequences only
        {"coordinate", "3.0.5", kSq1, "coordinate", "3.0.5", kSq2,
         "  mismatched sequence lists (@SQ entries)\n"},
        // version only: the other's empty text is never parsed
        {"", "3.0.0", kSq1, "", "", kSq1,
         "  incompatible Zorvik BAM versions (@HD:zq) : (3.0.0, )\n"},
        // other version too old
        {"", "3.0.5", kSq1, "", "3.0.0", kSq1,
         "  incompatible Zorvik BAM versions (@HD:zq) : (3.0.5, 3.0.0)\n"},
        // version and sort order
        {"a", "2.9", kSq1, "b", "3.0.5", kSq1,
         sortLine + "a, b)\n  incompatible Zorvik BAM versions (@HD:zq) : (2.9, 3.0.5)\n"},
        // version and sequences
        {"coordinate", "3.0.5", kSq1, "coordinate", "1.0", kSq2,
         "  incompatible Zorvik BAM versions (@HD:zq) : (3.0.5, 1.0)\n"
         "  mismatched sequence lists (@SQ entries)\n"},
        // all three
        {"coordinate", "3.0.0", kSq1, "unsorted", "3.0.5", kSq2,
         sortLine + "coordinate, unsorted)\n"
                    "  incompatible Zorvik BAM versions (@HD:zq) : (3.0.0, 3.0.5)\n"
                    "  mismatched sequence lists (@SQ entries)\n"},
    };

    for (const auto& c : cases) {
        // SetZqBamVersion refuses old versions after storing them: build
        // the headers through the parser's path and keep the stored text.
        BamHeader left;
        BamHeader right;
        // Both headers are built the same way. They get different @RG IDs (L and R) plus a
        // comment, so the snapshots also cover those lists.
        for (auto [header, sort, zq, sq] :
             {std::make_tuple(&left, c.thisSort, c.thisZq, c.thisSq),
              std::make_tuple(&right, c.otherSort, c.otherZq, c.otherSq)}) {
            *header = BamHeader::ParseSamText(
                sq + "@RG\tID:" + (header == &left ? "L" : "R") + "\n@CO\tc\n");
            header->SortOrder(sort);
            try {
                header->SetZqBamVersion(zq);
            } catch (const std::runtime_error&) {
                // old version stays stored, as a header built in memory can hold
            }
        }
        const std::string beforeLeft = Snapshot(left);
        const std::string beforeRight = Snapshot(right);
        try {
            left.Merge(right);
            // FAIL returns from the test, so a merge that wrongly succeeds ends the loop at that
            // case.
            FAIL() << c.message;
        } catch (const std::runtime_error& e) {
            // The expected message is the fixed heading followed by the case's reason lines.
            EXPECT_EQ("could not merge BAM headers:\n" + c.message, e.what());
        }
        EXPECT_EQ(beforeLeft, Snapshot(left)) << c.message;
        EXPECT_EQ(beforeRight, Snapshot(right)) << c.message;
    }
}

// Empty version text cannot be parsed, and that error escapes as it is, without the "could not
// merge" heading. The error occurs whichever side of the merge lacks a version.
TEST(HeaderMergeTest, VersionParseErrorsEndTheMerge)
{
    BamHeader left = Make("", "3.0.5", kSq1);
    BamHeader right;  // empty zq text
    try {
        left.Merge(right);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string{"invalid version number (): failed to parse"}, e.what());
    }
    BamHeader noVersion;
    try {
        noVersion.Merge(left);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string{"invalid version number (): failed to parse"}, e.what());
    }
}

TEST(HeaderMergeTest, MergeAddsMissingEntriesAndAppendsComments)
{
    // Both headers share the read group "shared" and the program "p1", but with different field
    // values.
    BamHeader left = Make("", "3.0.5", kSq1,
                          "@RG\tID:shared\tSM:left\n@RG\tID:a\n@PG\tID:p1\n@CO\ta\n");
    const BamHeader leftCopy = left;
    const BamHeader leftClone = left.Clone();
    const BamHeader right = Make("", "3.0.1", kSq2,
                                 "@RG\tID:shared\tSM:right\n@RG\tID:b\n@PG\tID:p2\n@PG\tID:p1\tPN:"
                                 "x\n@CO\ta\n@CO\tb\n");
    left += right;

    // For an ID present in both headers, the left entry is kept. So "shared" keeps sample "left",
    // and "p1" keeps its empty name rather than taking "x".
    EXPECT_EQ((std::vector<std::string>{"a", "b", "shared"}), left.ReadGroupIds());
    EXPECT_EQ("left", left.FindReadGroup("shared").Sample());
    EXPECT_EQ((std::vector<std::string>{"p1", "p2"}), left.ProgramIds());
    EXPECT_EQ("", left.FindProgram("p1").Name());
    // Comments are appended without removing duplicates, so "a" appears twice.
    EXPECT_EQ((std::vector<std::string>{"a", "a", "b"}), left.Comments());
    // The sequence list and the version stay the left header's own: chr2 remains and chr3 is not
    // added.
    EXPECT_EQ((std::vector<std::string>{"chr1", "chr2"}), left.SequenceNames());
    EXPECT_EQ("3.0.5", left.ZqBamVersion());

    // A copy-constructed header shares data with left, so it sees the merged three read groups. A
    // clone keeps the two that left held before the merge.
    EXPECT_EQ(3u, leftCopy.ReadGroupIds().size());  // copies share the result
    EXPECT_EQ(2u, leftClone.ReadGroupIds().size());  // a clone does not
}

TEST(HeaderMergeTest, CoordinateSortedSequenceComparison)
{
    // The first line carries an M5 tag and a custom XX tag, so the comparison covers known and
    // custom fields alike.
    const BamHeader base = Make("coordinate", "3.0.5",
                                "@SQ\tSN:chr1\tLN:100\tM5:abc\tXX:1\n@SQ\tSN:chr2\tLN:200\n");
    // same fields, other tag order within the line: merges
    BamHeader reordered = Make("coordinate", "3.0.5",
                               "@SQ\tXX:1\tLN:100\tSN:chr1\tM5:abc\n@SQ\tSN:chr2\tLN:200\n");
    // Lines are compared after parsing, so a different tag order within a line still matches.
    EXPECT_NO_THROW(reordered.Merge(base));

    // The three variants differ by a custom tag value, by the order of the lines and by the number
    // of lines. Each one is refused.
    for (const std::string other :
         {"@SQ\tSN:chr1\tLN:100\tM5:abc\tXX:2\n@SQ\tSN:chr2\tLN:200\n",  // custom value
          "@SQ\tSN:chr2\tLN:200\n@SQ\tSN:chr1\tLN:100\tM5:abc\tXX:1\n",  // order
          "@SQ\tSN:chr1\tLN:100\tM5:abc\tXX:1\n"}) {                       // count
        // A clone gives each attempt its own data, separate from base.
        BamHeader left = base.Clone();
        EXPECT_THROW(left.Merge(Make("coordinate", "3.0.5", other)), std::runtime_error) << other;
    }
}

TEST(HeaderMergeTest, MergingIntoItselfDoublesOnlyComments)
{
    // The copy shares data with header, so the merge folds the header into itself.
    BamHeader header = Make("", "3.0.5", kSq1, "@RG\tID:a\n@PG\tID:p\n@CO\tx\n");
    const BamHeader copy = header;
    header.Merge(copy);
    // Read groups and programs are matched by ID, so they do not grow. Comments are appended, so
    // "x" doubles.
    EXPECT_EQ((std::vector<std::string>{"a"}), header.ReadGroupIds());
    EXPECT_EQ((std::vector<std::string>{"p"}), header.ProgramIds());
    EXPECT_EQ((std::vector<std::string>{"x", "x"}), header.Comments());
}
