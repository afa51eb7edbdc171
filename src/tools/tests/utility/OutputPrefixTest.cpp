/*
 * Tests three helpers from the tools' utility code. OutputPrefix turns an output name into a
 * prefix by removing a recognised extension, in any letter case, from the last path component
 * only, and sets a flag for XML outputs; any other extension ends the process with exit code 1.
 * CheckInputOutputArgs needs exactly an input and an output, checks that the input exists and is
 * of a supported dataset type, and warns on standard error when the output already exists. PeakRss
 * reports the peak resident memory in bytes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../RunTavrin3.h"
#include "OutputPrefix.h"
#include "PeakRss.h"

namespace {

const std::string SmallDir = std::string{TAVRIN_SOURCE_DIR} + "/examples/small/";

// Each case gives an output name, the prefix it should yield and whether it counts as XML.
TEST(OutputPrefix, StripsTheKnownSuffixes)
{
    struct Case
    {
        std::string output;
        std::string prefix;
        bool isXml;
    };
    // The cases show that a plain ".xml" counts as XML but is not removed, that "x.bam.y.bam"
    // loses only one ".bam", and that suffixes in folder names stay.
    const std::vector<Case> cases{
        {"unpolished.transcriptset.xml", "unpolished", true},
        {"Out.TranscriptSet.XML", "Out", true},
        {"a.subreadset.xml.transcriptset.xml", "a", true},
        {"flnc.consensusreadset.xml", "flnc", true},
        {"dir.bam/out.xml", "dir.bam/out.xml", true},
        {"flnc.bam", "flnc", false},
        {"x.bam.y.bam", "x.y.bam", false},
        {"clusters.cluster", "clusters", false},
        {"report.CSV", "report", false},
        {"/data/run1/flnc.BAM", "/data/run1/flnc", false},
        {"out/flnc.bam", "out/flnc", false},
        // Folders keep their names, even when they look like outputs.
        {"run.bam/flnc.bam", "run.bam/flnc", false},
        {"a.consensusreadset.xml/flnc.consensusreadset.xml", "a.consensusreadset.xml/flnc", true},
        {"/data/x.cluster/c.CLUSTER", "/data/x.cluster/c", false},
        {"rows.csv.d/report.csv", "rows.csv.d/report", false},
    };
    // Each case starts from false, so a true result means OutputPrefix set the flag itself.
    for (const auto& c : cases) {
        bool isXml = false;
        // Streaming the output name labels any failing case in the test log.
        EXPECT_EQ(c.prefix, Zorvik::Utility::OutputPrefix(c.output, &isXml)) << c.output;
        EXPECT_EQ(c.isXml, isXml) << c.output;
    }
}

TEST(OutputPrefix, LeavesTheXmlFlagAloneForOtherFiles)
{
    // Starts as true to show that a non-XML output never clears the flag; the caller has to reset
    // it.
    bool isXml = true;
    EXPECT_EQ("flnc", Zorvik::Utility::OutputPrefix("flnc.bam", &isXml));
    EXPECT_TRUE(isXml);
}

TEST(OutputPrefix, UnknownExtensionEndsTheRun)
{
    // The "threadsafe" style runs each death test in a freshly started copy of the test binary, so
    // the exit cannot end the test run itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The list covers an unknown extension, no extension, a bare trailing dot and a text file.
    for (const std::string output : {"out.fasta", "out", "out.", "flnc.txt"}) {
        bool isXml = false;
        // Each name must make the process exit with code 1 and print the error message naming the
        // output.
        EXPECT_EXIT(Zorvik::Utility::OutputPrefix(output, &isXml), testing::ExitedWithCode(1),
                    testing::HasSubstr("ERROR: Unknown file extension for output file: " + output))
            << output;
    }
}

TEST(CheckInputOutputArgs, AcceptsReadDatasetsAndStoresTheNames)
{
    Zorvik::tests::TempDir dir;
    // An output file that already exists, written so the overwrite warning is triggered.
    const std::string existing = dir.Write("old.bam", "x");
    std::pair<std::string, Zorvik::BAM::DataSetType> input;
    std::string output;
    // Standard error is captured so the warning text can be compared exactly.
    testing::internal::CaptureStderr();
    // The first argument is the input and the second the output; both are stored into the
    // reference arguments.
    Zorvik::Utility::CheckInputOutputArgs({SmallDir + "ccs.consensusreadset.xml", existing},
                                          input, output);
    EXPECT_EQ("Warning: Overwriting existing output file: " + existing + "\n",
              testing::internal::GetCapturedStderr());
    EXPECT_EQ(SmallDir + "ccs.consensusreadset.xml", input.first);
    // The dataset type comes from what the XML input declares.
    EXPECT_EQ(Zorvik::BAM::DataSetType::CONSENSUS_READ_SET, input.second);
    EXPECT_EQ(existing, output);

    // A plain BAM file opens as a SubreadSet; a new output gives no warning.
    testing::internal::CaptureStderr();
    // The same pair and string are reused; this call overwrites both.
    Zorvik::Utility::CheckInputOutputArgs({SmallDir + "ccs.bam", dir.File("new.bam")}, input,
                                          output);
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ(Zorvik::BAM::DataSetType::SUBREAD_SET, input.second);
}

TEST(CheckInputOutputArgs, InvalidArgumentsEndTheRun)
{
    // See the note on death_test_style above: each exit runs in its own process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        std::vector<std::string> args;
        std::string message;
    };
    // One argument and three arguments give the same message; a FASTA input opens as a
    // ReferenceSet, which is refused.
    const std::vector<Case> cases{
        {{SmallDir + "ccs.bam"}, "ERROR: Please provide both arguments: input output"},
        {{SmallDir + "ccs.bam", "a.bam", "b.bam"},
         "ERROR: Please provide both arguments: input output"},
        {{"/nonexistent/in.bam", "out.bam"},
         "ERROR: Input data file does not exist: /nonexistent/in.bam"},
        {{SmallDir + "primers.fasta", "out.bam"}, "ERROR: Unsupported input data file " +
                                                      SmallDir + "primers.fasta\n       of type "
                                                                 "ReferenceSet"},
    };
    // Fresh output variables for each case, since each call exits before returning.
    for (const auto& c : cases) {
        std::pair<std::string, Zorvik::BAM::DataSetType> input;
        std::string output;
        EXPECT_EXIT(Zorvik::Utility::CheckInputOutputArgs(c.args, input, output),
                    testing::ExitedWithCode(1), testing::HasSubstr(c.message))
            << c.message;
    }
}

// PeakRss is compared against a megabyte, which a value counted in kilobytes could not reach.
TEST(PeakRss, ReportsResidentBytes)
{
    const int64_t peak = Zorvik::Utility::PeakRss();
    // Any running test binary holds at least a megabyte; kilobytes would not.
    EXPECT_GT(peak, 1024 * 1024);
    // A whole number of kilobytes: the value is given in bytes.
    EXPECT_EQ(0, peak % 1024);
    // A peak can only stay the same or grow, so a later call is never smaller.
    EXPECT_GE(Zorvik::Utility::PeakRss(), peak);
}

}  // namespace
