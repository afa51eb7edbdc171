// summarize as a user runs it: the barcode overview of polished transcripts,
// byte for byte, and the ways a run fails (status 1, a message, no output).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CommandOutput.h"
#include "index/ZqiFile.h"
#include "io/BamFile.h"
#include "tests/RunTavrin3.h"

using testing::HasSubstr;
using testing::Not;
using Zorvik::tests::FilesIn;
using Zorvik::tests::RunTavrin3;
using Zorvik::tests::TempDir;

namespace {

// Path of the samtools program, fixed when the tests are built; PolishedBam runs it to turn SAM
// text into BAM.
const std::string Samtools = SAMTOOLS_EXECUTABLE;

// One polished transcript: its record name and its tags as SAM fields.
struct Transcript
{
    // Written as the SAM query name; the overview takes its row names from the zm tag instead, as
    // one case below shows.
    std::string name;
    // Tab-separated optional fields placed after the RG tag; when empty, the record carries RG
    // alone.
    std::string tags;
};

// The usual record: named after its hole number, with the barcode counts.
Transcript Polished(int holeNumber, const std::string& ib)
{
    // The hole number appears twice, in the name transcript/N and in zm:i:N, so the expected row
    // name is the same whichever the tool reads. Polished(7, "0,1,5") gives name transcript/7 and
    // tags zm:i:7 and ib:Z:0,1,5. The ib text is passed through unchecked so that the failure
    // cases can hand in malformed values.
    const std::string zm = std::to_string(holeNumber);
    return {"transcript/" + zm, "zm:i:" + zm + "\tib:Z:" + ib};
}

// A BAM file of unaligned polished-transcript records, made with samtools.
std::string PolishedBam(const TempDir& dir, const std::string& name,
                        const std::vector<Transcript>& records)
{
    // A single read group whose description marks the reads as transcripts; every record below
    // names that group through its RG tag.
    std::string sam =
        "@HD\tVN:1.6\tSO:unknown\n"
        "@RG\tID:5e1f0a2b\tPL:ZORVIK\tDS:READTYPE=TRANSCRIPT\tPU:transcript\tPM:VORTEL\n";
    // Each record is unmapped (flag 4, no reference, position 0) with the same eight bases and no
    // qualities, so only names and tags differ between transcripts. The tab before the tags is
    // added only when there are tags, so a record without them ends right after its RG field.
    for (const auto& record : records)
        sam += record.name + "\t4\t*\t0\t255\t*\t*\t0\t0\tACGTTGCA\t*\tRG:Z:5e1f0a2b" +
               (record.tags.empty() ? "" : "\t" + record.tags) + "\n";
    const std::string samFile = dir.Write(name + ".sam", sam);
    const std::string bam = dir.File(name + ".bam");
    // Any text samtools prints is taken as a problem. EXPECT rather than ASSERT is used because
    // gtest's fatal assertions need a function returning void.
    const std::string problems = CommandOutput(Samtools + " view -b -o " + bam + " " + samFile);
    EXPECT_EQ("", problems);
    return bam;
}

// A dataset XML of the given type over the given resources (meta type,
// path), with an optional filter property on the hole number.
std::string DataSetXml(const TempDir& dir, const std::string& file, const std::string& type,
                       const std::vector<std::pair<std::string, std::string>>& resources,
                       const std::string& minHoleNumber = "")
{
    // The type names both the root element and its MetaType, so "BarcodeSet" gives a
    // zqds:BarcodeSet element with MetaType Zorvik.DataSet.BarcodeSet. The name, identifier and
    // version are the same for every dataset written here.
    std::string xml = R"(<?xml version="1.0" encoding="utf-8"?>
<zqds:)" + type + R"( MetaType="Zorvik.DataSet.)" + type +
                      R"(" Name="invented" UniqueId="6a0c93d2-1f43-4c8e-9b7e-0d52a6f1c3e8" Version="3.0.1" xmlns="http://schemas.zorvik.com/ZorvikDatasets.xsd" xmlns:zqbase="http://schemas.zorvik.com/ZorvikBaseDataModel.xsd" xmlns:zqds="http://schemas.zorvik.com/ZorvikDatasets.xsd">
  <zqbase:ExternalResources>
)";
    // Each pair becomes one ExternalResource, with the first as its MetaType and the second, a
    // path, as its ResourceId. An empty list leaves an empty ExternalResources element.
    for (const auto& resource : resources)
        xml += "    <zqbase:ExternalResource MetaType=\"" + resource.first + "\" ResourceId=\"" +
               resource.second + "\" />\n";
    xml += "  </zqbase:ExternalResources>\n";
    // With a minimum, one filter keeps the records whose zm is at least that value. The >= is
    // escaped as &gt;= because it sits inside an XML attribute.
    if (!minHoleNumber.empty())
        xml += R"(  <zqds:Filters>
    <zqds:Filter>
      <zqbase:Properties>
        <zqbase:Property Name="zm" Operator="&gt;=" Value=")" +
               minHoleNumber + R"(" />
      </zqbase:Properties>
    </zqds:Filter>
  </zqds:Filters>
)";
    // The closing tag repeats the type so that it matches the root element opened above.
    return dir.Write(file, xml + "</zqds:" + type + ">\n");
}

// MetaType that marks a resource of a BarcodeSet as its FASTA file.
const std::string BarcodeFasta = "Zorvik.BarcodeFile.BarcodeFastaFile";

}  // namespace

TEST(SummarizeRun, OverviewIsExactlyTheBarcodeCountsOfTheTranscripts)
{
    struct Case
    {
        std::string label;
        std::vector<Transcript> records;
        std::string barcodes;  // FASTA text, none when empty
        std::string expected;
    };
    // Expected files hold a header of name plus one column per barcode pair, then a row per
    // transcript, with commas between fields and newlines between lines but none after the last. A
    // pair a row lacks reads 0. Both -1,-1 and 65535,65535 go to the column named unbarcoded.
    // Without a FASTA, labels are the indices joined by --, so pair 1,-2 becomes 1---2.
    // transcript/10 sorts before transcript/2 because '1' < '2'. For hole 5, 0--1 goes from 2 to 9
    // while 1--1 keeps the 3 from the first record.
    const std::vector<Case> cases{
        {"no records", {}, "", "name"},
        {"one record", {Polished(7, "0,1,5;-1,-1,2")}, "",
         "name,unbarcoded,0--1\ntranscript/7,2,5"},
        {"barcode names", {Polished(7, "0,1,5;-1,-1,2")}, ">A\nACGT\n>B\nTTGA\n",
         "name,unbarcoded,A--B\ntranscript/7,2,5"},
        {"rows in byte order of names, columns in pair order",
         {Polished(2, "0,0,3"), Polished(10, "1,1,4")}, "",
         "name,0--0,1--1\ntranscript/10,0,4\ntranscript/2,3,0"},
        {"negative indices order first", {Polished(4, "0,1,1;-1,3,2;1,-2,6")}, "",
         "name,-1--3,0--1,1---2\ntranscript/4,2,1,6"},
        {"65535 is the index of no barcode", {Polished(3, "65535,65535,4;0,1,1")}, "",
         "name,unbarcoded,0--1\ntranscript/3,4,1"},
        {"a later count replaces an earlier one",
         {Polished(5, "0,1,2;1,1,3"), Polished(5, "0,1,9"), Polished(6, "0,1,1")}, "",
         "name,0--1,1--1\ntranscript/5,9,3\ntranscript/6,1,0"},
        {"row name from the hole number, not the record name",
         {{"odd/record/name", "zm:i:12\tib:Z:0,0,1"}}, "", "name,0--0\ntranscript/12,1"},
        {"fields read as decimal numbers up to the first other character",
         {Polished(1, " 1,+2,3x")}, "", "name,1--2\ntranscript/1,3"},
        {"barcode names are whole header lines", {Polished(8, "1,0,2")},
         ">bc0 first\nAC\n>bc1 second\nGT\n", "name,bc1 second--bc0 first\ntranscript/8,2"},
    };
    // Every case gets a fresh TempDir, so no file from one case is seen by the next and the output
    // never exists beforehand.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        std::vector<std::string> args{"summarize", PolishedBam(dir, "polished", c.records)};
        // The FASTA goes between the BAM and the output, and only when the case has one; otherwise
        // labels stay numeric.
        if (!c.barcodes.empty()) args.push_back(dir.Write("barcodes.fasta", c.barcodes));
        args.push_back(dir.File("overview.csv"));
        const auto run = RunTavrin3(args);
        // ASSERT ends this case on a failed run, so the file reads below happen only after
        // success; the run's output is printed to show why it failed.
        ASSERT_EQ(0, run.status) << run.out << run.err;
        // The comparison is byte for byte, so a trailing newline or a column out of place fails
        // it.
        EXPECT_EQ(c.expected, TempDir::Read(dir.File("overview.csv")));
        EXPECT_EQ("", run.out);  // nothing at the default level WARN
        EXPECT_EQ("", run.err);
    }
}

TEST(SummarizeRun, ArgumentsAreRecognisedByEndingAndTypeInAnyOrder)
{
    TempDir dir;
    // Pairs 0,1 with count 3 and 1,0 with count 2. Columns follow index order, so 0--1 comes
    // before 1--0 even when its label P5--P3 sorts after P3--P5.
    const std::string bam = PolishedBam(dir, "polished", {Polished(9, "0,1,3;1,0,2")});
    const std::string fasta = dir.Write("barcodes.fasta", ">P5\nAC\n>P3\nGT\n");
    // Holds the same two sequences as barcodes.fasta under other names, so a run that used it
    // would show X--Y columns.
    const std::string fa = dir.Write("barcodes.fa", ">X\nAC\n>Y\nGT\n");
    // An ending the tool passes over; the expected overview is the same as with no third file.
    const std::string notes = dir.Write("notes.txt", "not read");
    struct Case
    {
        std::vector<std::string> args;
        std::string expected;
    };
    // The first case gives the output first and the BAM last, and still gets the P5 and P3 labels.
    const std::vector<Case> cases{
        {{dir.File("o.csv"), fasta, bam}, "name,P5--P3,P3--P5\ntranscript/9,3,2"},
        // ".fa" and any other ending are passed over: numeric labels.
        {{bam, fa, dir.File("o.csv")}, "name,0--1,1--0\ntranscript/9,3,2"},
        {{notes, bam, dir.File("o.csv")}, "name,0--1,1--0\ntranscript/9,3,2"},
        // A barcode dataset names its FASTA file.
        {{bam, DataSetXml(dir, "b.barcodeset.xml", "BarcodeSet", {{BarcodeFasta, fasta}}),
          dir.File("o.csv")},
         "name,P5--P3,P3--P5\ntranscript/9,3,2"},
    };
    // All cases share one folder and one output name, so the output is removed after each case.
    // Otherwise a later case would start with an existing file, and the check could not show that
    // this run wrote it.
    for (const auto& c : cases) {
        std::vector<std::string> args{"summarize"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = RunTavrin3(args);
        ASSERT_EQ(0, run.status) << run.out << run.err;
        // The second argument identifies the case in a failure message, since Case has no label.
        EXPECT_EQ(c.expected, TempDir::Read(dir.File("o.csv"))) << c.args[1];
        std::filesystem::remove(dir.File("o.csv"));
    }

    // A workflow engine gives the inputs first, then the output.
    const std::string rtc = dir.Write(
        "rtc.json", R"({"resolved_tool_contract": {"options": {}, "log_level": "INFO", )"
                    R"("nproc": 1, "input_files": [")" +
                        bam + R"(", ")" + fasta + R"("], "output_files": [")" +
                        dir.File("rtc.csv") + R"("]}})");
    const auto run = RunTavrin3({"summarize", "--resolved-tool-contract", rtc});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    EXPECT_EQ("name,P5--P3,P3--P5\ntranscript/9,3,2", TempDir::Read(dir.File("rtc.csv")));
    EXPECT_THAT(run.out, HasSubstr("End CSV writing"));
}

TEST(SummarizeRun, DatasetFiltersSelectTheTranscripts)
{
    TempDir dir;
    // Holes 1, 20 and 30, each with its own pair, so a dropped record takes its column with it.
    const std::string bam = PolishedBam(
        dir, "polished", {Polished(1, "0,0,1"), Polished(20, "0,1,2"), Polished(30, "1,1,3")});
    // Indexes the BAM before the dataset over it is read.
    Zorvik::BAM::ZqiFile::CreateForBam(Zorvik::BAM::BamFile{bam}, -1, 1);
    // Only records whose zm is at least 20 pass the filter, so transcript/1 is dropped.
    const std::string xml =
        DataSetXml(dir, "polished.transcriptset.xml", "TranscriptSet",
                   {{"Zorvik.TranscriptReadFile.TranscriptReadBamFile", bam}}, "20");
    const auto run = RunTavrin3({"summarize", xml, dir.File("o.csv")});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    // The 0--0 column of hole 1 is gone because columns come only from kept records. Hole 20 lacks
    // 1--1 and hole 30 lacks 0--1, so each reads 0 there.
    EXPECT_EQ("name,0--1,1--1\ntranscript/20,2,0\ntranscript/30,0,3",
              TempDir::Read(dir.File("o.csv")));
}

TEST(SummarizeRun, LogLinesGoToStandardOutputOrTheLogFile)
{
    TempDir dir;
    const std::string bam = PolishedBam(dir, "polished", {Polished(7, "0,1,5")});
    // An existing output makes the run warn that it overwrites the file.
    const std::string csv = dir.Write("o.csv", "an earlier overview");

    // At the default level only the overwrite warning shows.
    auto run = RunTavrin3({"summarize", bam, csv});
    ASSERT_EQ(0, run.status) << run.err;
    // The level is padded to a fixed width, followed by a source name, with each part set off by
    // -|-.
    EXPECT_THAT(run.out, HasSubstr("WARN       -|- ParsePositionalArgs -|- "));
    EXPECT_THAT(run.out, HasSubstr("Warning: Overwriting existing output file: " + csv + "\n"));
    // At the default WARN level, INFO progress lines are held back.
    EXPECT_THAT(run.out, Not(HasSubstr("INFO")));
    EXPECT_EQ("", run.err);
    // Despite the warning, the earlier text is replaced by the new overview.
    EXPECT_EQ("name,0--1\ntranscript/7,5", TempDir::Read(csv));

    run = RunTavrin3({"summarize", bam, csv, "--log-level", "INFO"});
    ASSERT_EQ(0, run.status) << run.err;
    // Each search starts where the last match was found, so the four lines must appear in this
    // order, each after an INFO prefix from Runner.
    size_t at = 0;
    for (const std::string line :
         {"Start BAM parsing", "End BAM parsing", "Start CSV writing", "End CSV writing"}) {
        at = run.out.find("INFO       -|- Runner -|- ", at);
        ASSERT_NE(std::string::npos, at) << run.out;
        at = run.out.find(line, at);
        EXPECT_NE(std::string::npos, at) << line << "\n" << run.out;
    }
    EXPECT_EQ("", run.err);

    const std::string log = dir.File("run.log");
    // With --log-file, log lines go to the file, so standard output stays empty even at INFO.
    run = RunTavrin3({"summarize", bam, csv, "--log-level", "INFO", "--log-file", log});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ("", run.out);
    EXPECT_THAT(TempDir::Read(log), HasSubstr("End CSV writing"));
}

TEST(SummarizeRun, BadInputEndsTheRunAndLeavesNoOverview)
{
    TempDir dir;
    const std::string good = PolishedBam(dir, "good", {Polished(1, "0,1,1")});
    const std::string twoNames = dir.Write("two.fasta", ">A\nAC\n>B\nGT\n");
    const std::string other = dir.Write("other.fasta", ">C\nAC\n");
    struct Case
    {
        std::string label;
        std::vector<Transcript> records;  // of the transcript input, when given
        std::vector<std::string> more;    // further arguments
        std::string message;              // the FATAL line on standard output
        // When false, the output path is left out so that the argument count stays at three.
        bool withOutput = true;           // the overview as second argument
    };
    // Message shared by every malformed ib value; only the record name changes.
    const auto invalidIb = [](const std::string& name) {
        return "ERROR: Invalid consensus BAM input. Invalid ib tag for record " + name + "\n";
    };
    // In the zm and ib cases the first record is valid, so a bad later record still fails the
    // whole run. 2147483648 is one past the largest signed 32-bit value, 2147483647. With two
    // barcode names the valid indices are 0 and 1, so both 2 and -1 are out of bounds.
    const std::vector<Case> cases{
        {"no zm", {Polished(1, "0,0,1"), {"transcript/2", "ib:Z:0,0,1"}}, {},
         "ERROR: Invalid consensus BAM input. Missing hole number record transcript/2\n"},
        {"zm that is text", {{"transcript/2", "zm:Z:two\tib:Z:0,0,1"}}, {},
         "ERROR: Invalid consensus BAM input. Invalid hole number for record transcript/2\n"},
        {"no ib", {Polished(1, "0,0,1"), {"transcript/3", "zm:i:3"}}, {},
         "ERROR: Invalid consensus BAM input. Missing tag ib for record transcript/3\n"},
        {"trailing separator", {Polished(4, "0,0,3;")}, {}, invalidIb("transcript/4")},
        {"two fields", {Polished(4, "0,0")}, {}, invalidIb("transcript/4")},
        {"no number", {Polished(4, "0,x,3")}, {}, invalidIb("transcript/4")},
        {"beyond 32 bits", {Polished(4, "0,0,2147483648")}, {}, invalidIb("transcript/4")},
        {"ib that is a number", {{"transcript/4", "zm:i:4\tib:i:5"}}, {},
         invalidIb("transcript/4")},
        {"index beyond the barcode names", {Polished(5, "0,2,1")}, {twoNames},
         "Barcode index out of bounds. Requested indices 0 and 2, but only 2 barcodes are "
         "available!\n"},
        {"negative index with barcode names", {Polished(5, "-1,0,1")}, {twoNames},
         "Barcode index out of bounds. Requested indices -1 and 0, but only 2 barcodes are "
         "available!\n"},
        {"second transcript input", {Polished(1, "0,0,1")}, {good},
         "Only one transcript input file allowed!\n"},
        // Four arguments would be a usage error.
        {"second barcode input", {Polished(1, "0,0,1")}, {twoNames, other},
         "Only one barcode input file allowed!\n", false},
        {"second csv", {Polished(1, "0,0,1")}, {dir.File("other.csv")},
         "Only one output csv file allowed!\n"},
        {"dataset of another type", {Polished(1, "0,0,1")},
         {DataSetXml(dir, "contigs.xml", "ContigSet", {})},
         "ERROR: Unsupported file " + dir.File("contigs.xml") + " of type ContigSet\n"},
        {"barcode dataset with two FASTA files", {Polished(1, "0,0,1")},
         {DataSetXml(dir, "two.barcodeset.xml", "BarcodeSet",
                     {{BarcodeFasta, twoNames}, {BarcodeFasta, other}})},
         "Only one barcode fasta file allowed!\n"},
    };
    // The output goes to its own folder so that the listing below shows any leftover file.
    const std::string out = dir.File("out");
    std::filesystem::create_directory(out);
    // An overview from before, which every failing run must leave unchanged.
    const std::string earlier = dir.Write("out/overview.csv", "an earlier overview");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Every case writes polished.bam again under the same name, replacing the previous case's
        // records.
        std::vector<std::string> args{"summarize", PolishedBam(dir, "polished", c.records)};
        if (c.withOutput) args.push_back(out + "/overview.csv");
        args.insert(args.end(), c.more.begin(), c.more.end());
        const auto run = RunTavrin3(args);
        EXPECT_EQ(1, run.status);
        EXPECT_THAT(run.out, HasSubstr("FATAL      -|- "));
        EXPECT_THAT(run.out, HasSubstr(c.message));
        // The earlier overview stays as it was; no temporary file is left.
        EXPECT_EQ("an earlier overview", TempDir::Read(earlier));
        // The folder must hold only the earlier overview, with no second or partly written file
        // beside it.
        EXPECT_EQ(std::vector<std::string>{"overview.csv"}, FilesIn(out));
    }
}

TEST(SummarizeRun, UsageErrorsEndWithStatusOneBeforeAnyOutput)
{
    TempDir dir;
    const std::string bam = PolishedBam(dir, "polished", {Polished(1, "0,0,1")});
    const std::string csv = dir.File("o.csv");
    struct Case
    {
        std::vector<std::string> args;
        std::string message;  // on standard error
    };
    // Four missing files still give the usage message. With only --log-level INFO, or only the
    // BAM, the output name is empty, so nothing follows the colon. A lone .csv gets the
    // input-extension message instead. A missing BAM is named in its message.
    const std::vector<Case> cases{
        // Four arguments are refused before any of them is opened.
        {{dir.File("a.bam"), dir.File("b.bam"), dir.File("c.fasta"), csv},
         "ERROR: Please provide the input transcriptset.xml/BAM file and output.csv file "
         "name\n"},
        {{"--log-level", "INFO"}, "ERROR: Unknown file extension for output file: \n"},
        {{bam}, "ERROR: Unknown file extension for output file: \n"},
        {{csv}, "ERROR: unsupported extension on input file: "},
        {{dir.File("missing.bam"), csv}, dir.File("missing.bam")},
        {{bam, csv, "--log-level", "LOUD"}, "invalid log level"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"summarize"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = RunTavrin3(args);
        EXPECT_EQ(1, run.status) << c.message;
        EXPECT_THAT(run.err, HasSubstr(c.message));
        // Start BAM parsing is an INFO line, so this check bites only in the case that sets INFO;
        // the other cases rely on the status and the message.
        EXPECT_THAT(run.out, Not(HasSubstr("Start BAM parsing")));
    }
    // Four names with unknown endings give the same message, so the count is checked before any
    // ending.
    EXPECT_EQ("ERROR: Please provide the input transcriptset.xml/BAM file and output.csv file "
              "name\n",
              RunTavrin3({"summarize", "1.txt", "2.txt", "3.txt", "4.txt"}).err);
    // No case created the output file.
    EXPECT_FALSE(std::filesystem::exists(csv));
}

TEST(SummarizeRun, OutputsThatCannotBeWrittenAreRefusedBeforeReading)
{
    TempDir dir;
    const std::string bam = PolishedBam(dir, "polished", {Polished(1, "0,0,1")});
    // A barcode dataset whose FASTA file carries the name of the overview.
    const std::string names = dir.Write("names.csv", ">A\nAC\n");
    const std::string barcodes =
        DataSetXml(dir, "b.barcodeset.xml", "BarcodeSet", {{BarcodeFasta, names}});
    // A folder whose name ends in .csv, so it is refused as a folder rather than for its ending.
    std::filesystem::create_directory(dir.File("folder.csv"));
    struct Case
    {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases{
        {{bam, barcodes, names}, "Output file " + names + " would replace the input file " + names},
        {{bam, dir.File("folder.csv")}, "Output file " + dir.File("folder.csv") + " is a folder"},
        {{bam, dir.File("missing/o.csv")}, "its folder " + dir.File("missing") + " does not exist"},
    };
    for (const auto& c : cases) {
        // INFO is set so that any reading would print Start BAM parsing, which the check below
        // forbids.
        std::vector<std::string> args{"summarize", "--log-level", "INFO"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = RunTavrin3(args);
        EXPECT_EQ(1, run.status) << c.message;
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_THAT(run.out, Not(HasSubstr("Start BAM parsing")));
    }
    // The barcode file that the output would have replaced keeps its content.
    EXPECT_EQ(">A\nAC\n", TempDir::Read(names));
    // The five are polished.sam, polished.bam, names.csv, b.barcodeset.xml and the folder.csv
    // folder; no output or temporary file was added.
    EXPECT_EQ(5u, FilesIn(dir.File("")).size());  // the inputs and the folder only
}

TEST(SummarizeRun, RepeatedRunsWriteTheSameBytes)
{
    TempDir dir;
    std::vector<Transcript> records;
    // For i below 60, the hole numbers (i * 37) % 101 are all distinct, since 101 is prime and i
    // stays under it. They arrive out of order (0, 37, 74, 10, ...), so the row sort has real work
    // to do. Each record also carries pair -1,-1, so every row has an unbarcoded count.
    for (int i = 0; i < 60; ++i)
        records.push_back(Polished((i * 37) % 101, std::to_string(i % 5) + "," +
                                                       std::to_string(i % 3) + "," +
                                                       std::to_string(i + 1) + ";-1,-1,1"));
    const std::string bam = PolishedBam(dir, "polished", records);
    ASSERT_EQ(0, RunTavrin3({"summarize", bam, dir.File("a.csv")}).status);
    ASSERT_EQ(0, RunTavrin3({"summarize", bam, dir.File("b.csv")}).status);
    const std::string first = TempDir::Read(dir.File("a.csv"));
    // Sixty distinct rows plus the header, with no newline after the last row, make 60 newlines,
    // hence the + 1.
    EXPECT_EQ(61u, std::count(first.begin(), first.end(), '\n') + 1u);
    EXPECT_EQ(first, TempDir::Read(dir.File("b.csv")));
}

TEST(SummarizeRun, AWriteThatFailsLeavesNoOverview)
{
    // Beyond the file-size limit a write fails as on a full disk.
    TempDir dir;
    std::vector<Transcript> records;
    // Four pairs per record make a row like transcript/1499,1,2,3,4 of about 24 bytes. 1500 rows
    // come to roughly 34,000 bytes, well past 16 * 1024.
    for (int i = 0; i < 1500; ++i)
        records.push_back(Polished(i, "0,0,1;0,1,2;1,0,3;1,1,4"));
    const std::string bam = PolishedBam(dir, "polished", records);
    const std::string out = dir.File("out");
    std::filesystem::create_directory(out);
    const auto run = RunTavrin3({"summarize", bam, out + "/overview.csv"}, 16 * 1024);
    EXPECT_EQ(1, run.status);
    EXPECT_THAT(run.err, HasSubstr("ERROR: Output file " + out +
                                   "/overview.csv could not be written: "));
    // Neither the overview nor any partial or temporary file remains in the folder.
    EXPECT_TRUE(FilesIn(out).empty()) << FilesIn(out).front();
}
