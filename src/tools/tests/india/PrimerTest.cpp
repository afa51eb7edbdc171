/*
 * Tests the primer helpers. Complement and ReverseComplement work on single bases and strings.
 * ParsePrimers reads a FASTA into Primer entries of name, upper-case sequence, its reverse
 * complement and length. PrimerPrefixes merges primers that share a long prefix, either directly
 * or through a reverse complement. ParsePrimers ends the process with status 1 and an ERROR
 * message when a set is invalid, so those cases run as death tests; a base with no complement
 * instead throws out of it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "../RunTavrin3.h"
#include "india/Primer.h"

namespace {

using Zorvik::Primer;
using Zorvik::tests::TempDir;

// A 30-base primer; B26 shares with it, or with its reverse complement, far fewer than 25 leading
// bases.
const std::string A30{"ACCACCGCTTTGGAGGGTCGGGCAATCTCC"};
const std::string B26{"AGAGCCATAGCCTCTCCTTGATACTA"};

TEST(Complement, BasesAndGaps)
{
    // Case is kept and a gap maps to itself; anything else, N included, throws.
    const std::string from{"ACGTacgt-"};
    const std::string to{"TGCAtgca-"};
    for (size_t i = 0; i < from.size(); ++i)
        EXPECT_EQ(to[i], Zorvik::Complement(from[i]));
    for (const char bad : {'N', 'n', 'U', '*', ' '})
        EXPECT_THROW(Zorvik::Complement(bad), std::invalid_argument) << bad;
    // Reversing t-aACGT gives TGCAa-t, and complementing each base of that gives ACGTt-a.
    EXPECT_EQ("ACGTt-a", Zorvik::ReverseComplement("t-aACGT"));
    EXPECT_EQ("", Zorvik::ReverseComplement(""));
}

TEST(ParsePrimers, ReadsNamesAndSequencesInFileOrder)
{
    TempDir dir;
    // Sequences are upper-cased and names cleaned: bc:2_3P becomes bc_2_3P, and bc3/IGNORE_P5
    // loses its /IGNORE part to become bc3_P5. The first sequence, ACGTACGTTTGG,
    // reverse-complements to CCAAACGTACGT.
    const std::string fasta = dir.Write(
        "primers.fasta", ">bc1_5p\nacgtACGTTTGG\n>bc:2_3P\nGGGCCCAAAT\n>bc3/IGNORE_P5\nAAAACCCC\n");
    const auto primers = Zorvik::India::ParsePrimers(fasta);
    ASSERT_EQ(3u, primers.size());
    EXPECT_EQ("bc1_5p", primers[0].Name);
    EXPECT_EQ("ACGTACGTTTGG", primers[0].Sequence);
    EXPECT_EQ("CCAAACGTACGT", primers[0].SequenceRC);
    EXPECT_EQ(12, primers[0].Length);
    EXPECT_EQ("bc_2_3P", primers[1].Name);
    // An ignored primer stays in the list, under its cleaned name.
    EXPECT_EQ("bc3_P5", primers[2].Name);
}

TEST(ParsePrimers, InvalidPrimersEndTheRun)
{
    struct Case
    {
        std::string fasta;
        std::string message;
    };
    // A name without a 3p or 5p ending ends the run. ACGTTTGG and CCAAACGT are each other's
    // reverse complements and count as the same sequence, as do sequences that differ only in
    // case. bc:1_5p and bc-1_5p both clean to bc_1_5p. An ignored primer does not count toward the
    // minimum of two, and an empty file has no primers at all.
    const std::vector<Case> cases{
        {">bc1_5p\nACGTAC\n>bc1_p5\nGGGTTT\n", "Barcode names must contain either '3p' or '5p' suffix!"},
        {">bc1_5p\nACGTAC\n>bc1\nGGGTTT\n", "Barcode names must contain either '3p' or '5p' suffix!"},
        {">bc1_5p\nACGTTTGG\n>bc2_3p\nCCAAACGT\n", "Barcode sequences are not unique!"},
        {">bc1_5p\nacgtacgg\n>bc2_3p\nACGTACGG\n", "Barcode sequences are not unique!"},
        {">bc:1_5p\nACGTAC\n>bc-1_5p\nGGGTTT\n",
         "Barcode names are not unique after replacing non-word characters! Please check your "
         "input barcodes! 2 1"},
        {">bc1_5p\nACGTAC\n>bc2/IGNORE_3p\nGGGTTT\n", "Please provide at least 2 barcode sequences!"},
        {"", "Please provide at least 2 barcode sequences!"},
    };
    // The threadsafe style runs the test binary again for each death test instead of forking the
    // current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        TempDir dir;
        const std::string fasta = dir.Write("primers.fasta", c.fasta);
        // The child must exit with code 1 and print ERROR: and the message on standard error; the
        // FASTA is shown on failure.
        EXPECT_EXIT(Zorvik::India::ParsePrimers(fasta), testing::ExitedWithCode(1),
                    testing::HasSubstr("ERROR: " + c.message))
            << c.fasta;
    }
}

TEST(ParsePrimers, IgnoredPrimersTakeNoPartInTheUniquenessTests)
{
    TempDir dir;
    // bc1/IGNORE_5p repeats both the sequence of bc1_5p and, once cleaned, its name, yet parsing
    // succeeds and all three entries are returned.
    const std::string fasta = dir.Write(
        "primers.fasta", ">bc1_5p\nACGTAC\n>bc1/IGNORE_5p\nACGTAC\n>bc2_3p\nGGGTTT\n");
    EXPECT_EQ(3u, Zorvik::India::ParsePrimers(fasta).size());
}

TEST(ParsePrimers, NonComplementableBaseThrows)
{
    TempDir dir;
    // N has no complement, so the exception from building the reverse complement leaves
    // ParsePrimers rather than ending the process.
    const std::string fasta = dir.Write("primers.fasta", ">bc1_5p\nACNTAC\n>bc2_3p\nGGGTTT\n");
    EXPECT_THROW(Zorvik::India::ParsePrimers(fasta), std::invalid_argument);
}

Primer Make(const std::string& sequence)
{
    // Every test primer is named p, since only its sequence matters to PrimerPrefixes.
    return {"p", sequence, Zorvik::ReverseComplement(sequence),
            static_cast<int32_t>(sequence.size())};
}

TEST(PrimerPrefixes, CollapsesPrimersSharingLongPrefixes)
{
    struct Case
    {
        std::string label;
        std::vector<std::string> primers;
        std::vector<std::string> expected;
    };
    const std::string A30Variant = A30 + "GGG";  // shares all 30 bases with A30
    // Position 25 of A30 is T, so this shares exactly 25 bases, the minimum passed below.
    const std::string A25 = A30.substr(0, 25) + "GGGGG";
    // Position 24 of A30 is A, so the T's cut the shared part to 24, one short.
    const std::string A24 = A30.substr(0, 24) + "TTTTTT";
    const std::string A30RC = Zorvik::ReverseComplement(A30);
    const std::string C30 = "GGAGATTGCCCGACCCTCCAAAGCGGTGGT";  // reverse complement of A30
    // Two entries sharing at least 25 bases, directly or after one is reverse-complemented, become
    // their shared prefix. A30 and A25 give A30's first 25 bases, and A30 with A30Variant gives
    // all of A30. In these cases the merged prefix follows any entry left alone. C30 + A
    // reverse-complements to T followed by A30, which shares no start with A30. A30's reverse
    // complement, however, shares all 30 bases with it, giving A30RC.
    const std::vector<Case> cases{
        {"unrelated", {A30, B26}, {A30, B26}},
        {"third shares 30 with first", {A30, B26, A30Variant}, {B26, A30}},
        {"shared 25 collapses", {A30, A25}, {A30.substr(0, 25)}},
        {"shared 24 stays", {A30, A24}, {A30, A24}},
        {"through the reverse complement", {A30, C30 + "A"}, {A30RC}},
        {"single primer", {A30}, {A30}},
        {"empty primer contributes an empty entry", {A30, ""}, {A30, ""}},
        // Both entries share 25 bases with the third, the first one
        // directly, the second through its reverse complement, so the two
        // do not collapse into each other.
        {"tie goes to the earlier entry",
         {A30.substr(0, 25) + "GGGGG", A30RC.substr(0, 25) + "AAAAA", A30},
         {A30RC.substr(0, 25) + "AAAAA", A30.substr(0, 25)}},
    };
    for (const auto& c : cases) {
        std::vector<Primer> primers;
        for (const auto& s : c.primers)
            primers.push_back(Make(s));
        std::vector<std::string> prefixes;
        // 25 is the least shared length that merges, as the 24- and 25-base cases show; results go
        // into the second argument.
        Zorvik::India::PrimerPrefixes(primers, prefixes, 25);
        EXPECT_EQ(c.expected, prefixes) << c.label;
    }
}

}  // namespace
