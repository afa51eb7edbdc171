/*
 * Runs the "refine" subcommand of the tavrin3 executable end to end through RunTavrin3, then
 * inspects what it wrote: the BAM and its .zqi index, the consensus read set XML, the summary JSON
 * and the report CSV. It reads these with samtools, xmllint and DataSet. Inputs are either the
 * small example set or SAM text built here and turned into BAM by samtools. The Shell, Fields,
 * ExpectValidOutputs, CraftedSam and MakeBam helpers are shared across the tests. Tests that write
 * files each create their own TempDir, and one test calls PrimerPairNames directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../RunTavrin3.h"
#include "dataset/DataSet.h"
#include "india/IndiaWorkflow.h"
#include "TextLines.h"

namespace {

using Zorvik::tests::RunTavrin3;
using Zorvik::tests::TempDir;

// Ends with a slash so example file names can be appended directly, as in Small + "ccs.bam".
const std::string Small = std::string{TAVRIN_SOURCE_DIR} + "/examples/small/";
const std::string Samtools{SAMTOOLS_EXECUTABLE};

// Returns only what the command writes to standard output, and ignores its exit status, so callers
// judge success by the text alone. If popen fails, the result is an empty string.
std::string Shell(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    // fgets stops at a newline or after 4095 characters, so a longer line arrives in pieces that
    // the concatenation joins back together.
    while (pipe && fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    if (pipe) pclose(pipe);
    return output;
}

// Splits one CSV row on commas without handling quotes. An empty line gives no fields at all.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in{line};
    for (std::string field; std::getline(in, field, ',');)
        fields.push_back(field);
    // getline yields no empty field after a final comma, so one is added here. For example,
    // "id,+,29,25,0,320," would give six fields from getline and seven after this step, which
    // keeps the empty primer column countable.
    if (!line.empty() && line.back() == ',') fields.emplace_back();
    return fields;
}

// Checks the files written under one output prefix: the BAM passes quickcheck, the .zqi index
// exists, the record count matches, the XML is well formed, and DataSet loads it with one BAM and
// the same NumRecords.
void ExpectValidOutputs(const std::string& prefix, int numRecords)
{
    const std::string bam = prefix + ".bam";
    EXPECT_EQ(0, std::system((Samtools + " quickcheck -u " + bam).c_str()));
    EXPECT_TRUE(std::filesystem::exists(bam + ".zqi"));
    // samtools view -c prints the count followed by a newline, so the expected text carries "\n"
    // too.
    EXPECT_EQ(std::to_string(numRecords) + "\n", Shell(Samtools + " view -c " + bam));
    const std::string xml = prefix + ".consensusreadset.xml";
    EXPECT_EQ(0, std::system((std::string{XMLLINT_EXECUTABLE} + " --noout " + xml).c_str()));
    // The XML finds its BAM file wherever it is read from.
    const Zorvik::BAM::DataSet dataset{xml};
    // Inside this helper an ASSERT failure returns only from the helper; the calling test goes on
    // with its remaining checks.
    ASSERT_EQ(1u, dataset.BamFiles().size());
    EXPECT_EQ(std::to_string(numRecords), dataset.Metadata().NumRecords());
}

// Without --require-polya the example gives 250 full-length reads, 236 FLNC reads and 174 with a
// tail, and all 236 FLNC reads are written.
TEST(RefineRun, SmallExampleDefaults)
{
    TempDir dir;
    const auto run = RunTavrin3({"refine", Small + "ccs.consensusreadset.xml",
                                 Small + "primers.fasta", dir.File("flnc.bam")});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ("", run.err);  // WARN level: nothing to say

    EXPECT_EQ(R"({"num_reads_fl":250,"num_reads_flnc":236,"num_reads_flnc_polya":174})",
              TempDir::Read(dir.File("flnc.filter_summary.json")));
    ExpectValidOutputs(dir.File("flnc"), 236);

    const std::string xml = TempDir::Read(dir.File("flnc.consensusreadset.xml"));
    // 326537 is the sum of the insertlen column checked further down, so the XML total length and
    // the report must agree.
    EXPECT_THAT(xml, testing::HasSubstr("<zqds:TotalLength>326537</zqds:TotalLength>"));
    EXPECT_THAT(xml, testing::HasSubstr("Name=\"flnc.bam\""));
    EXPECT_THAT(xml, testing::HasSubstr("Tags=\"hidden\""));
    EXPECT_THAT(xml, testing::HasSubstr("ResourceId=\"flnc.bam\""));
    EXPECT_THAT(xml, testing::HasSubstr("ResourceId=\"flnc.bam.zqi\""));
    EXPECT_THAT(xml, testing::HasSubstr("MetaType=\"Zorvik.ConsensusReadFile.ConsensusReadBamFile\""));
    EXPECT_THAT(xml, testing::HasSubstr("MetaType=\"Zorvik.Index.ZorvikIndex\""));

    const auto rows = Lines(TempDir::Read(dir.File("flnc.report.csv")));
    // One header row plus one row per written record: 1 + 236 = 237.
    ASSERT_EQ(237u, rows.size());
    EXPECT_EQ("id,strand,fivelen,threelen,polyAlen,insertlen,primer", rows[0]);
    // The primer pair column joins the 5' and 3' primer names with "--", as PrimerPairNames builds
    // them.
    EXPECT_EQ("movie_2026a/3254/ccs,+,30,26,0,1973,primer_5p--sample001_3p", rows[1]);
    long long bases = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        const auto fields = Fields(rows[i]);
        ASSERT_EQ(7u, fields.size()) << rows[i];
        EXPECT_EQ("0", fields[4]) << rows[i];  // tails are not reported without the requirement
        bases += std::stoll(fields[5]);
    }
    EXPECT_EQ(326537, bases);

    const std::string header = Shell(Samtools + " view -H " + dir.File("flnc.bam"));
    EXPECT_THAT(header, testing::HasSubstr("@PG\tID:india\t"));
    EXPECT_THAT(header, testing::HasSubstr("@PG\tID:tavrin3-simdata\t"));

    // The concatemers and poly(T)-headed reads of the example are the ones
    // rejected; every full-length read is kept.
    const std::string kept = TempDir::Read(dir.File("flnc.report.csv"));
    // Each molecules.tsv row gives the read id in column 1 and the molecule kind in column 5. The
    // header row and short rows are skipped.
    for (const auto& line : Lines(TempDir::Read(Small + "molecules.tsv"))) {
        std::vector<std::string> columns;
        std::istringstream in{line};
        for (std::string column; std::getline(in, column, '\t');)
            columns.push_back(column);
        if (columns.size() < 6 || columns[0] == "molecule") continue;
        // The trailing comma ties the match to the end of the report's id field, so one id that is
        // a prefix of another cannot match it.
        const bool isKept = kept.find(columns[1] + ",") != std::string::npos;
        EXPECT_EQ(columns[5] == "full_length", isKept) << line;
    }
}

// The output is named by its XML. The counts in the summary match the default run, but only the
// 174 reads with a tail are written.
TEST(RefineRun, RequirePolyAClipsAndDropsReadsWithoutTail)
{
    TempDir dir;
    const auto run =
        RunTavrin3({"refine", Small + "ccs.consensusreadset.xml", Small + "primers.fasta",
                    dir.File("flnc.consensusreadset.xml"), "--require-polya"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ(R"({"num_reads_fl":250,"num_reads_flnc":236,"num_reads_flnc_polya":174})",
              TempDir::Read(dir.File("flnc.filter_summary.json")));
    ExpectValidOutputs(dir.File("flnc"), 174);

    const auto rows = Lines(TempDir::Read(dir.File("flnc.report.csv")));
    ASSERT_EQ(175u, rows.size());
    // The same first read as in the default run, now clipped: its insert drops by the 41-base
    // tail, from 1973 to 1932.
    EXPECT_EQ("movie_2026a/3254/ccs,+,30,26,41,1932,primer_5p--sample001_3p", rows[1]);
    // Every kept read reports a tail of at least 20 bases.
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_GE(std::stoi(Fields(rows[i])[4]), 20) << rows[i];
    // The written record is the clipped one.
    const std::string first = Shell(Samtools + " view " + dir.File("flnc.bam") + " | head -1 | cut -f10");
    // Field 10 is the sequence. This check assumes the first BAM record is the first report row.
    EXPECT_EQ(1933u, first.size());  // 1932 bases and the line end
}

// Positional arguments after the output BAM name the JSON (fourth) and the CSV (sixth). The fifth
// is accepted but never written, and the default-named side files are not created.
TEST(RefineRun, ExtraArgumentsNameTheJsonAndCsv)
{
    TempDir dir;
    const auto run = RunTavrin3({"refine", Small + "ccs.bam", Small + "primers.fasta",
                                 dir.File("out.bam"), dir.File("summary.json"),
                                 dir.File("notes.txt"), dir.File("rows.csv")});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir.File("summary.json")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("rows.csv")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.filter_summary.json")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.report.csv")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("notes.txt")));
    ExpectValidOutputs(dir.File("out"), 236);
}

TEST(RefineRun, UnwritableSideOutputsFailTheRun)
{
    struct Case
    {
        std::string argument;
        std::string message;
    };
    // Both paths are given in the fourth positional slot and sit in a folder that does not exist.
    const std::vector<Case> cases{
        {"missing/summary.json", "cannot be written: its folder "},
        {"missing/rows.csv", "cannot be written: its folder "},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto run = RunTavrin3({"refine", Small + "ccs.bam", Small + "primers.fasta",
                                     dir.File("out.bam"), dir.File(c.argument)});
        // The outputs of a run appear all together or not at all, and the
        // failure is found before any work.
        EXPECT_EQ(1, run.status) << c.argument;
        EXPECT_THAT(run.err, testing::HasSubstr("Output file " + dir.File(c.argument) + " " +
                                                c.message))
            << c.argument;
        // The temporary folder must still be empty, so not even the BAM was started.
        EXPECT_TRUE(std::filesystem::is_empty(dir.File(""))) << c.argument;
    }
}

// Three hand-made reads: a reverse-strand read, one whose barcode pair names
// one primer twice, and a read without the bx tag at the end.
std::string CraftedSam(bool withMissingBx)
{
    // The @PG lines of the example header are dropped, so the crafted BAM carries only the
    // remaining header lines.
    const std::string header = Shell(Samtools + " view -H " + Small + "ccs.bam | grep -v '^@PG'");
    std::string body;
    std::string forward;
    // 40 copies of an 8-base unit give a 320-base read.
    for (int i = 0; i < 40; ++i)
        forward += "ACGTTGCA";
    std::string quals(forward.size(), 'I');
    // A distinct first quality lets the tests tell whether the qualities were reversed.
    quals[0] = '!';
    // Flag 20 is reverse (16) plus unmapped (4). bc holds the primer indices 0 and 1, and bx holds
    // the two end lengths.
    body += "movie_2026a/1/ccs\t20\t*\t0\t255\t*\t*\t0\t0\t" + forward + "\t" + quals +
            "\tbx:B:i,30,26\tbc:B:S,0,1\tzm:i:1\tRG:Z:dd660530\n";
    // bc 1,1 names the same primer at both ends, a pair PrimerPairNames never produces.
    body += "movie_2026a/2/ccs\t4\t*\t0\t255\t*\t*\t0\t0\t" + forward + "\t" + quals +
            "\tbx:B:i,29,25\tbc:B:S,1,1\tzm:i:2\tRG:Z:dd660530\n";
    if (withMissingBx)
        body += "movie_2026a/3/ccs\t4\t*\t0\t255\t*\t*\t0\t0\t" + std::string(80, 'A') +
                "\t*\tbc:B:S,0,1\tzm:i:3\tRG:Z:dd660530\n";
    return header + body;
}

// Writes the SAM text into dir and converts it to BAM. The path is returned even if samtools
// failed; the EXPECT records that failure.
std::string MakeBam(const TempDir& dir, const std::string& name, const std::string& sam)
{
    const std::string samFile = dir.Write(name + ".sam", sam);
    const std::string bam = dir.File(name + ".bam");
    EXPECT_EQ(0, std::system((Samtools + " view -b -o " + bam + " " + samFile).c_str()));
    return bam;
}

TEST(RefineRun, ReverseStrandAndUnknownPrimerPair)
{
    TempDir dir;
    const std::string input = MakeBam(dir, "crafted", CraftedSam(false));
    const auto run = RunTavrin3({"refine", input, Small + "primers.fasta", dir.File("flnc.bam")});
    ASSERT_EQ(0, run.status) << run.err;
    const auto rows = Lines(TempDir::Read(dir.File("flnc.report.csv")));
    ASSERT_EQ(3u, rows.size());
    // The reverse-strand read is reported with strand "-". Its insert length equals the full 320
    // bases.
    EXPECT_EQ("movie_2026a/1/ccs,-,30,26,0,320,primer_5p--sample001_3p", rows[1]);
    // Pair (1,1) has no name, so the primer column is empty and the row ends with a comma.
    EXPECT_EQ("movie_2026a/2/ccs,+,29,25,0,320,", rows[2]);

    // The reverse-strand read is written in its native orientation, flag cleared.
    const auto records = Lines(Shell(Samtools + " view " + dir.File("flnc.bam") + " | cut -f2,10,11"));
    ASSERT_EQ(2u, records.size());
    std::string native;
    for (int i = 0; i < 40; ++i)
        native += "TGCAACGT";
    std::string quals(native.size(), 'I');
    // Reversal moves the distinct quality from the first position to the last.
    quals.back() = '!';
    // The flag goes from 20 to 4 once the reverse bit is cleared.
    EXPECT_EQ("4\t" + native + "\t" + quals, records[0]);
}

TEST(RefineRun, MissingBxTagEndsTheRun)
{
    TempDir dir;
    const std::string input = MakeBam(dir, "nobx", CraftedSam(true));
    const auto run = RunTavrin3({"refine", input, Small + "primers.fasta", dir.File("flnc.bam")});
    // Exit status 1 with the record named in the message, and no BAM is left behind.
    EXPECT_EQ(1, run.status);
    EXPECT_THAT(run.err, testing::HasSubstr("Input data is missing tag bx for record "
                                            "movie_2026a/3/ccs! Please use rivak "
                                            "version >= 1.8.0 for primer removal."));
    EXPECT_FALSE(std::filesystem::exists(dir.File("flnc.bam")));
}

TEST(RefineRun, RecordErrorLeavesNoFinishedOutput)
{
    // An FLNC read without its barcode pair fails the run in the record
    // layer: the BAM file written so far must not appear as a finished output.
    TempDir dir;
    const std::string header = Shell(Samtools + " view -H " + Small + "ccs.bam | grep -v '^@PG'");
    std::string bases;
    for (int i = 0; i < 40; ++i)
        bases += "ACGTTGCA";
    const std::string input = MakeBam(
        dir, "nobc",
        header + "movie_2026a/1/ccs\t4\t*\t0\t255\t*\t*\t0\t0\t" + bases +
            "\t*\tbx:B:i,30,26\tbc:B:S,0,1\tRG:Z:dd660530\n" +
            "movie_2026a/2/ccs\t4\t*\t0\t255\t*\t*\t0\t0\t" + bases +
            "\t*\tbx:B:i,30,26\tRG:Z:dd660530\n");
    // The first read is well formed; the second lacks bc, so the failure comes after writing has
    // begun.
    const auto run = RunTavrin3({"refine", input, Small + "primers.fasta", dir.File("flnc.bam")});
    // Only a nonzero status is required here, not exactly 1.
    EXPECT_NE(0, run.status);
    EXPECT_THAT(run.err, testing::HasSubstr("barcode tag (bc)"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("flnc.bam")));
    // Neither the partial BAM nor its index may remain.
    EXPECT_FALSE(std::filesystem::exists(dir.File("flnc.bam.zqi")));
}

TEST(RefineRun, WrongBxTagsEndTheRun)
{
    struct Case
    {
        std::string tag;
        std::string message;
    };
    // bx must be an array of exactly two integers. A scalar fails the type check, and three values
    // fail the size check.
    const std::vector<Case> cases{
        {"bx:i:30", "Input data has wrong tag type bx for record movie_2026a/9/ccs"},
        {"bx:B:i,30,26,4",
         "Input data has wrong tag size bx for record movie_2026a/9/ccs! Expected 2, "
         "observed 3"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string header =
            Shell(Samtools + " view -H " + Small + "ccs.bam | grep -v '^@PG'");
        const std::string input = MakeBam(
            dir, "bad", header + "movie_2026a/9/ccs\t4\t*\t0\t255\t*\t*\t0\t0\tACGT\t*\t" +
                            c.tag + "\tbc:B:S,0,1\tRG:Z:dd660530\n");
        const auto run =
            RunTavrin3({"refine", input, Small + "primers.fasta", dir.File("flnc.bam")});
        EXPECT_EQ(1, run.status) << c.tag;
        EXPECT_THAT(run.err, testing::HasSubstr(c.message)) << c.tag;
    }
}

TEST(RefineRun, EmptyInputGivesEmptyOutputs)
{
    TempDir dir;
    const std::string header = Shell(Samtools + " view -H " + Small + "ccs.bam | grep -v '^@PG'");
    // A header with no records gives an empty but valid BAM.
    const std::string input = MakeBam(dir, "empty", header);
    const auto run = RunTavrin3({"refine", input, Small + "primers.fasta", dir.File("flnc.bam")});
    ASSERT_EQ(0, run.status) << run.err;
    // The CSV still carries its header line.
    EXPECT_EQ("id,strand,fivelen,threelen,polyAlen,insertlen,primer\n",
              TempDir::Read(dir.File("flnc.report.csv")));
    EXPECT_EQ(R"({"num_reads_fl":0,"num_reads_flnc":0,"num_reads_flnc_polya":0})",
              TempDir::Read(dir.File("flnc.filter_summary.json")));
    ExpectValidOutputs(dir.File("flnc"), 0);
    EXPECT_THAT(TempDir::Read(dir.File("flnc.consensusreadset.xml")),
                testing::HasSubstr("<zqds:TotalLength>0</zqds:TotalLength>"));
}

TEST(RefineRun, ArgumentErrors)
{
    TempDir dir;
    const std::string reads = Small + "ccs.consensusreadset.xml";
    const std::string primers = Small + "primers.fasta";
    // Same content, but with an upper-case extension; the extension test is case-sensitive, as
    // shown by this case failing and ".fa" passing.
    const std::string upperCase = dir.Write("primers.FASTA", TempDir::Read(primers));
    const std::string fa = dir.Write("primers.fa", TempDir::Read(primers));
    struct Case
    {
        std::vector<std::string> args;
        std::string message;
    };
    // Each case is run as "refine" followed by its arguments and must exit with status 1.
    const std::vector<Case> cases{
        // Without any argument the driver shows the help; an option alone
        // reaches the tool.
        {{"--require-polya"}, "ERROR: Please provide input files, see --help"},
        {{reads, primers}, "ERROR: Please provide the input BAM file, primers, and the output BAM file"},
        {{dir.File("missing.bam"), primers, dir.File("o.bam")},
         "Input data file does not exist: " + dir.File("missing.bam")},
        {{primers, primers, dir.File("o.bam")},
         "Unsupported input data file " + primers + " of type ReferenceSet"},
        {{reads, upperCase, dir.File("o.bam")},
         "Input barcode file has wrong file type: " + upperCase},
        {{reads, dir.File("none.fasta"), dir.File("o.bam")},
         "Input barcode file does not exist: " + dir.File("none.fasta")},
        {{reads, primers, dir.File("flnc.txt")},
         "ERROR: Unknown file extension for output file: " + dir.File("flnc.txt")},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"refine"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = RunTavrin3(args);
        EXPECT_EQ(1, run.status) << c.message;
        EXPECT_THAT(run.err, testing::HasSubstr(c.message));
    }
    // Nothing was written for the unknown extension.
    EXPECT_FALSE(std::filesystem::exists(dir.File("flnc.bam")));

    // A ".fa" primer file passes the name test.
    const auto run = RunTavrin3({"refine", reads, fa, dir.File("fa.bam")});
    EXPECT_EQ(0, run.status) << run.err;
}

// Refining the output of an earlier refine run keeps a single @PG entry with ID india.
TEST(RefineRun, RunningOnItsOwnOutputReplacesTheProgramEntry)
{
    TempDir dir;
    ASSERT_EQ(0, RunTavrin3({"refine", Small + "ccs.bam", Small + "primers.fasta",
                             dir.File("first.bam")})
                     .status);
    ASSERT_EQ(0, RunTavrin3({"refine", dir.File("first.consensusreadset.xml"),
                             Small + "primers.fasta", dir.File("second.bam")})
                     .status);
    const std::string header = Shell(Samtools + " view -H " + dir.File("second.bam"));
    // grep -c counts the matching header lines; there must be exactly one.
    EXPECT_EQ("1\n", Shell(Samtools + " view -H " + dir.File("second.bam") +
                           " | grep -c '^@PG\tID:india'"));
    EXPECT_THAT(header, testing::HasSubstr("first.consensusreadset.xml"));
    // The newline anchors the match, so "first.bam" may still occur inside a longer name such as
    // its index file.
    EXPECT_THAT(header, testing::Not(testing::HasSubstr("first.bam\n")));
    // The input already holds only the 236 FLNC reads, so all of them count as full-length.
    EXPECT_EQ(R"({"num_reads_fl":236,"num_reads_flnc":236,"num_reads_flnc_polya":174})",
              TempDir::Read(dir.File("second.filter_summary.json")));
}

TEST(PrimerPairNames, BothOrdersOfEveryPair)
{
    // Three primers give three distinct pairs, each keyed in both orders; no key pairs a primer
    // with itself.
    const std::vector<Zorvik::Primer> primers{{"A_5p", "", "", 0}, {"B_3p", "", "", 0},
                                              {"C_3p", "", "", 0}};
    const auto names = Zorvik::India::PrimerPairNames(primers);
    // The name always lists the lower-index primer first, whichever order the key uses.
    const std::map<std::pair<int, int>, std::string> expected{
        {{0, 1}, "A_5p--B_3p"}, {{1, 0}, "A_5p--B_3p"}, {{0, 2}, "A_5p--C_3p"},
        {{2, 0}, "A_5p--C_3p"}, {{1, 2}, "B_3p--C_3p"}, {{2, 1}, "B_3p--C_3p"}};
    EXPECT_EQ(expected, names);
}

}  // namespace

namespace {

TEST(RefineRun, ResolvedToolContractNamesAllOutputs)
{
    TempDir dir;
    // Inputs, then the XML, the BAM (not used: the XML names the outputs),
    // the JSON and the CSV, as a workflow engine resolves them.
    const std::string contract = dir.Write("rtc.json", R"({"resolved_tool_contract": {
        "options": {}, "log_level": "INFO", "nproc": 1,
        "input_files": [")" + Small + R"(ccs.consensusreadset.xml", ")" + Small + R"(primers.fasta"],
        "output_files": [")" + dir.File("run.consensusreadset.xml") + R"(", ")" +
                                                dir.File("ignored.bam") + R"(", ")" +
                                                dir.File("run.summary.json") + R"(", ")" +
                                                dir.File("run.rows.csv") + R"("]}})");
    const auto run = RunTavrin3({"refine", "--resolved-tool-contract", contract});
    ASSERT_EQ(0, run.status) << run.err;
    // The contract's level reaches the log.
    EXPECT_THAT(run.err, testing::HasSubstr("Output reads: 174"));
    // The BAM slot's path is never created; the BAM takes its name from the XML.
    EXPECT_FALSE(std::filesystem::exists(dir.File("ignored.bam")));
    // A contract requires tails unless it says otherwise.
    ExpectValidOutputs(dir.File("run"), 174);
    EXPECT_EQ(R"({"num_reads_fl":250,"num_reads_flnc":236,"num_reads_flnc_polya":174})",
              TempDir::Read(dir.File("run.summary.json")));
    // 174 rows plus the header.
    EXPECT_EQ(175u, Lines(TempDir::Read(dir.File("run.rows.csv"))).size());
}

TEST(RefineRun, ResolvedToolContractOptionsOfAnotherVersion)
{
    TempDir dir;
    // Each call overwrites rtc.json with the given option text and returns its path.
    const auto contract = [&dir](const std::string& options) {
        return dir.Write("rtc.json", R"({"resolved_tool_contract": {
        "options": {)" + options + R"(}, "log_level": "DEBUG", "nproc": 1,
        "input_files": [")" + Small + R"(ccs.consensusreadset.xml", ")" + Small + R"(primers.fasta"],
        "output_files": [")" + dir.File("run.consensusreadset.xml") + R"(", ")" +
                                                dir.File("run.bam") + R"(", ")" +
                                                dir.File("run.summary.json") + R"(", ")" +
                                                dir.File("run.rows.csv") + R"("]}})");
    };
    // An option this version does not have is passed over.
    const auto run = RunTavrin3({"refine", "--resolved-tool-contract",
                                 contract(R"("tavrin_refine.task_options.from_a_newer_version": 7)")});
    ASSERT_EQ(0, run.status) << run.err;
    // An unknown option is reported at DEBUG level and skipped, and the run succeeds.
    EXPECT_THAT(run.err, testing::HasSubstr("Ignoring option from_a_newer_version of the resolved "
                                            "tool contract: this tool has no such option"));
    ExpectValidOutputs(dir.File("run"), 174);

    // One it has must hold a value of its own type.
    const auto wrong = RunTavrin3({"refine", "--resolved-tool-contract",
                                   contract(R"("tavrin_refine.task_options.require_polya_tc": 1)")});
    // A known option with a value of the wrong type fails the run with status 1.
    EXPECT_EQ(1, wrong.status);
    EXPECT_THAT(wrong.err, testing::HasSubstr("value 1 for option require_polya_tc is not a boolean"));
}

TEST(RefineRun, LogFileReceivesTheRunLines)
{
    TempDir dir;
    const auto run = RunTavrin3({"refine", Small + "ccs.bam", Small + "primers.fasta",
                                 dir.File("flnc.bam"), "--log-level", "INFO", "--log-file",
                                 dir.File("refine.log")});
    ASSERT_EQ(0, run.status) << run.err;
    // With a log file, nothing is written to stderr.
    EXPECT_EQ("", run.err);
    const std::string log = TempDir::Read(dir.File("refine.log"));
    for (const std::string& line :
         {"Input Barcode file: " + Small + "primers.fasta",
          std::string{"Primer prefixes used to detect concatemers:"},
          std::string{"ACCACCGCTTTGGAGGGTCGGGCAATCTCC"}, std::string{"GGAGATTGCCCGACCCTCCAAAGCGGTGGT"},
          "Output FLNC bam: " + dir.File("flnc.bam"),
          "Output summary json: " + dir.File("flnc.filter_summary.json"),
          std::string{"Output reads: 236"}, std::string{"Output bases: 326537"},
          std::string{"Run Time: "}, std::string{"CPU Time: "}, std::string{"Peak RSS: "}})
        EXPECT_THAT(log, testing::HasSubstr(line));
    // The log also carries the section markers of the runner and the argument parsing.
    EXPECT_THAT(log, testing::HasSubstr("-|- Runner -|-"));
    EXPECT_THAT(log, testing::HasSubstr("-|- ParsePositionalArgs -|-"));
}

}  // namespace

namespace {

TEST(RefineRun, DatasetFiltersSelectTheInput)
{
    TempDir dir;
    std::string xml = TempDir::Read(Small + "ccs.consensusreadset.xml");
    const std::string resource = "ResourceId=\"ccs.bam";
    // The XML names ccs.bam relatively, so each reference is made absolute before the file is
    // rewritten into another folder. The search resumes after the matched text.
    for (size_t at = xml.find(resource); at != std::string::npos;
         at = xml.find(resource, at + resource.size()))
        xml.replace(at, resource.size(), "ResourceId=\"" + Small + "ccs.bam");
    const std::string metadata = "<zqds:DataSetMetadata>";
    ASSERT_NE(std::string::npos, xml.find(metadata));
    // A dataset filter keeping records whose zm value is below 3300 is inserted before the
    // metadata element.
    xml.insert(xml.find(metadata),
               "<zqds:Filters><zqds:Filter><zqbase:Properties>"
               "<zqbase:Property Name=\"zm\" Operator=\"&lt;\" Value=\"3300\"/>"
               "</zqbase:Properties></zqds:Filter></zqds:Filters>\n\t");
    const std::string filtered = dir.Write("filtered.consensusreadset.xml", xml);

    // An unfiltered run gives the reference rows.
    const auto all = RunTavrin3({"refine", Small + "ccs.bam", Small + "primers.fasta",
                                 dir.File("all.bam")});
    ASSERT_EQ(0, all.status) << all.err;
    const auto some =
        RunTavrin3({"refine", filtered, Small + "primers.fasta", dir.File("some.bam")});
    ASSERT_EQ(0, some.status) << some.err;

    // The filtered run keeps exactly the rows of the full run whose hole
    // number is below 3300, in the same order.
    std::vector<std::string> expected{"id,strand,fivelen,threelen,polyAlen,insertlen,primer"};
    for (const auto& row : Lines(TempDir::Read(dir.File("all.report.csv")))) {
        // The header row has no slash and is skipped; it is already at the front of expected.
        const size_t first = row.find('/');
        if (first == std::string::npos) continue;
        // stoi reads the digits after the first slash and stops at the next one, so
        // "movie_2026a/3254/ccs" gives 3254, which is below 3300 and so kept.
        const int zmw = std::stoi(row.substr(first + 1));
        if (zmw < 3300) expected.push_back(row);
    }
    // The filter must keep some rows but not all 236.
    ASSERT_GT(expected.size(), 1u);
    ASSERT_LT(expected.size(), 237u);
    EXPECT_EQ(expected, Lines(TempDir::Read(dir.File("some.report.csv"))));
    // The record count is the expected rows less the header.
    ExpectValidOutputs(dir.File("some"), static_cast<int>(expected.size() - 1));
}

}  // namespace
