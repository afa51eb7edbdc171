#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OutputPrefix.h"
#include "PeakRss.h"

namespace {

TEST(OutputPrefix, StripsTheKnownSuffixes)
{
    struct Case
    {
        std::string output;
        std::string prefix;
        bool isXml;
    };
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
    };
    for (const auto& c : cases) {
        bool isXml = false;
        EXPECT_EQ(c.prefix, Zorvik::Utility::OutputPrefix(c.output, &isXml)) << c.output;
        EXPECT_EQ(c.isXml, isXml) << c.output;
    }
}

TEST(OutputPrefix, LeavesTheXmlFlagAloneForOtherFiles)
{
    bool isXml = true;
    EXPECT_EQ("flnc", Zorvik::Utility::OutputPrefix("flnc.bam", &isXml));
    EXPECT_TRUE(isXml);
}

TEST(OutputPrefix, UnknownExtensionEndsTheRun)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const std::string output : {"out.fasta", "out", "out.", "flnc.txt"}) {
        bool isXml = false;
        EXPECT_EXIT(Zorvik::Utility::OutputPrefix(output, &isXml), testing::ExitedWithCode(1),
                    testing::HasSubstr("ERROR: Unknown file extension for output file: " + output))
            << output;
    }
}

TEST(PeakRss, ReportsResidentBytes)
{
    const int64_t peak = Zorvik::Utility::PeakRss();
    // Any running test binary holds at least a megabyte; kilobytes would not.
    EXPECT_GT(peak, 1024 * 1024);
    EXPECT_EQ(0, peak % 1024);
    EXPECT_GE(Zorvik::Utility::PeakRss(), peak);
}

}  // namespace
