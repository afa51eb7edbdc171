/*
 * Tests the FASTA reader and the indexed FASTA file against files written into a fresh temporary
 * folder. The reader tests fix how headers, bases, blank lines, CR bytes and text before the first
 * header are parsed, and the exact wording of each error. The indexed file tests compare names,
 * lengths and subsequences with known values and with the output of samtools faidx, which is run
 * through RunCommand. They also check that both subsequence forms agree and that bad queries
 * throw.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Commands.h"
#include "TempDir.h"
#include "io/FastaReader.h"
#include "io/IndexedFastaFile.h"

using namespace Zorvik::BAM;

namespace {

// Each sequence becomes a name and bases pair, so a whole file can be compared with a table in one
// EXPECT_EQ.
std::vector<std::pair<std::string, std::string>> ReadAllPairs(const std::string& path)
{
    std::vector<std::pair<std::string, std::string>> result;
    for (const auto& sequence : FastaReader::ReadAll(path)) {
        result.emplace_back(sequence.Name(), sequence.Bases());
    }
    return result;
}

}  // namespace

TEST(FastaReaderTest, ContentTable)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case
    {
        std::string content;
        Pairs expected;
    };
    // Spaces inside a base line are dropped and case is kept. A header with no bases gives an
    // empty sequence, and blank lines inside a sequence are skipped. With CRLF endings only the
    // header keeps its CR.
    const Case cases[] = {
        {"", {}},
        {">p1", {{"p1", ""}}},
        {">p1 forward primer\nACGT\n", {{"p1 forward primer", "ACGT"}}},
        {">s\nAC GT\nacgt\n", {{"s", "ACGTacgt"}}},
        {">a\n>b\nGG\n\n\nTT", {{"a", ""}, {"b", "GGTT"}}},
        {">a\r\nAC\r\nGT\r\n", {{"a\r", "ACGT"}}},
        // leading blank lines lose nothing, however many there are
        {"\n>a\nA\n", {{"a", "A"}}},
        {"\n\n>a\nA\n>b\nC", {{"a", "A"}, {"b", "C"}}},
        {" \t\r\n\n>a\nA\n", {{"a", "A"}}},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps a case from reading the file left by the one before.
        TempDir dir;
        EXPECT_EQ(c.expected, ReadAllPairs(dir.Write("in.fasta", c.content))) << c.content;
    }
}

TEST(FastaReaderTest, TextBeforeTheFirstHeaderIsAnError)
{
    for (const std::string content : {"ACGT\n>a\nA\n", "\n\nx>a\n", "#comment\n>a\nA"}) {
        TempDir dir;
        const std::string path = dir.Write("in.fasta", content);
        try {
            FastaReader reader{path};
            FAIL() << content;
        } catch (const std::runtime_error& e) {
            // A find result of 0 only checks that the message begins with this text, so the quoted
            // text after it is not compared here.
            EXPECT_EQ(0u, std::string{e.what()}.find("FastaReader - text before the first '>' in " +
                                                      path))
                << e.what();
        }
    }
}

// The text quoted from the file has its control bytes spelt out: a CR or an
// escape sequence there cannot rewrite the line that quotes it.
TEST(FastaReaderTest, QuotedTextHasItsControlBytesSpeltOut)
{
    TempDir dir;
    // The file name also holds a newline, so the path in the message must appear escaped, not just
    // the quoted content.
    const std::string path = dir.Write("in\n.fasta", "x\x1b[2K\r>|> FORGED\n>a\nA\n");
    try {
        FastaReader reader{path};
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // The newline in the name shows as a backslash and n, and the escape byte and the CR show
        // as hex escapes. The quoted text ends before the first newline of the file.
        EXPECT_EQ("FastaReader - text before the first '>' in " + dir.File("in\\n.fasta") +
                      ": 'x\\x1b[2K\\x0d>|> FORGED'",
                  std::string{e.what()});
    }
}

TEST(FastaReaderTest, GetNextAfterTheEnd)
{
    TempDir dir;
    FastaReader reader{dir.Write("in.fasta", ">a\nAC\n")};
    FastaSequence sequence;
    ASSERT_TRUE(reader.GetNext(sequence));
    EXPECT_EQ("AC", sequence.Bases());
    // A second false shows that the end stays reached, and the last sequence read is left in place
    // rather than cleared.
    EXPECT_FALSE(reader.GetNext(sequence));
    EXPECT_FALSE(reader.GetNext(sequence));
    EXPECT_EQ("a", sequence.Name());  // untouched at the end
}

TEST(FastaReaderTest, UnreadableFileIsAnErrorNotAnEmptyFile)
{
    TempDir dir;
    try {
        FastaReader reader{dir.Path()};  // a folder opens as a stream but cannot be read
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ("FastaReader - could not read " + dir.Path(), e.what());
    }
    // ReadAll reports the same read failure instead of returning an empty list.
    EXPECT_THROW(FastaReader::ReadAll(dir.Path()), std::runtime_error);
}

TEST(FastaReaderTest, MissingFile)
{
    try {
        FastaReader reader{"/nonexistent/in.fasta"};
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string{"FastaReader - could not open /nonexistent/in.fasta for reading"},
                  e.what());
    }
}

TEST(IndexedFastaFileTest, AgreesWithSamtoolsFaidx)
{
    TempDir dir;
    // The chr1 bases lie on lines of 10, 10 and 4, so its length is 24, and a range such as 9 to
    // 15 must join two lines.
    const std::string path =
        dir.Write("ref.fasta", ">chr1 first\nACGTACGTAC\nGTACGTACGT\nAAAA\n>chr2\nCCCCGGGG\n");
    IndexedFastaFile fasta{path};
    EXPECT_TRUE(std::filesystem::exists(path + ".fai"));
    EXPECT_EQ(2, fasta.NumSequences());
    EXPECT_EQ((std::vector<std::string>{"chr1", "chr2"}), fasta.SequenceNames());
    EXPECT_EQ("chr2", fasta.SequenceName(1));
    EXPECT_TRUE(fasta.HasSequence("chr1"));
    EXPECT_FALSE(fasta.HasSequence("chr3"));
    EXPECT_EQ(24, fasta.SequenceLength("chr1"));
    EXPECT_EQ("ACGTACGTACGTACGTACGTAAAA", fasta.Subsequence("chr1", 0, 24));
    // Bounds are zero-based and half-open: the C at index 9 ends the first line, and GTACG at 10
    // to 14 begins the second.
    EXPECT_EQ("CGTACG", fasta.Subsequence("chr1", 9, 15));
    EXPECT_EQ("ACGTACGTACGTACGTACGTAAAA", fasta.Subsequence("chr1", -5, 100));  // clamped

    // samtools regions are one-based and inclusive, so chr2:3-6 is zero-based 2 to 6. A bare name
    // fetches the whole sequence.
    for (const std::string region : {"chr1:10-15", "chr2:3-6", "chr2"}) {
        const auto theirs = RunCommand(Samtools() + " faidx " + Quote(path) + " " + region);
        std::string bases;
        // Skipping past the first newline drops the header line that samtools prints. Dropping the
        // remaining newlines undoes its line wrapping and leaves bare bases.
        const auto lines = theirs.output.substr(theirs.output.find('\n') + 1);
        for (const char c : lines) {
            if (c != '\n') bases += c;
        }
        EXPECT_EQ(bases, fasta.Subsequence(region)) << region;
    }
}

TEST(IndexedFastaFileTest, ReferenceIntervalFormGivesWhatTheNameFormGives)
{
    TempDir dir;
    IndexedFastaFile fasta{
        dir.Write("ref.fasta", ">chr1\nACGTACGTAC\nGTACGTACGT\nAAAA\n>chr2\nCCCCGGGG\n")};
    // The interval from 4 to 4 is empty and the one from -5 to 100 needs clamping; both forms must
    // treat these alike.
    const ReferenceInterval intervals[] = {
        {"chr1", 0, 24}, {"chr1", 9, 15}, {"chr1", -5, 100}, {"chr2", 3, 6}, {"chr2", 4, 4},
    };
    for (const auto& interval : intervals) {
        EXPECT_EQ(fasta.Subsequence(interval.Name, interval.Start, interval.End),
                  fasta.Subsequence(interval))
            << interval.Name << ":" << interval.Start << "-" << interval.End;
    }
    EXPECT_EQ("CGTACG", fasta.Subsequence(ReferenceInterval{"chr1", 9, 15}));
    try {
        // An unknown name gives the same message through the interval form as through the name
        // form.
        fasta.Subsequence(ReferenceInterval{"nope", 0, 2});
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string{"could not fetch FASTA sequence"}, e.what());
    }
}

TEST(IndexedFastaFileTest, Errors)
{
    TempDir dir;
    const std::string path = dir.Write("ref.fasta", ">chr1\nACGT\n");
    IndexedFastaFile fasta{path};
    // With only one sequence, index 1 is past the end and -1 is below zero.
    EXPECT_THROW(fasta.SequenceName(1), std::runtime_error);
    EXPECT_THROW(fasta.SequenceName(-1), std::runtime_error);
    EXPECT_THROW(fasta.SequenceLength("nope"), std::runtime_error);
    try {
        fasta.Subsequence("nope", 0, 2);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string{"could not fetch FASTA sequence"}, e.what());
    }
    fasta.Close();
    // After Close any exception counts, not only a runtime_error.
    EXPECT_THROW(fasta.NumSequences(), std::exception);
    try {
        IndexedFastaFile missing{dir.File("missing.fasta")};
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ("Cannot open file " + dir.File("missing.fasta"), e.what());
    }
}
