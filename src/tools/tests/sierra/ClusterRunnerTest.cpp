/*
 * Runs the tool's cluster command end to end through RunTavrin3, which reports an exit status and
 * the error output, then inspects the files left behind with samtools, xmllint and plain text
 * parsing. Inputs are the small example data, its first reads copied into a new BAM, or a
 * hand-written dataset XML. The tests check the example's clusters against the molecules.tsv
 * truth, independence from the thread count, split output and a rerun from a membership file. They
 * also cover the no-consensus modes and their timing lines, empty input, argument errors and
 * dataset filters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/RunTavrin3.h"
#include "TextLines.h"

using Zorvik::tests::RunTavrin3;
using Zorvik::tests::TempDir;

namespace {

// Ends in a slash, so file names can be appended directly.
const std::string kSmall = TAVRIN_SOURCE_DIR "/examples/small/";

std::string Command(const std::string& command)
{
    std::string output;
    // Standard error is merged into the captured text, so callers see messages as well as output.
    // The command's exit status is dropped by pclose.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    char buffer[4096];
    size_t n = 0;
    // fread returns 0 at the end of output, which ends the loop after the last partial buffer.
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

std::string Samtools(const std::string& args)
{
    return Command(std::string{SAMTOOLS_EXECUTABLE} + " " + args);
}

bool BamIsValid(const std::string& bam)
{
    return std::system((std::string{SAMTOOLS_EXECUTABLE} + " quickcheck -u " + bam).c_str()) == 0;
}

bool XmlIsValid(const std::string& xml)
{
    return std::system((std::string{XMLLINT_EXECUTABLE} + " --noout " + xml).c_str()) == 0;
}

// Representative name -> member names, from a membership file.
std::map<std::string, std::vector<std::string>> ReadClusters(const std::string& path)
{
    // The file has a "from to" header, then one line per read holding its name and its
    // representative's name. Members are grouped under the representative in file order.
    std::map<std::string, std::vector<std::string>> clusters;
    const auto lines = Lines(TempDir::Read(path));
    // These are EXPECT checks rather than ASSERT, since gtest's ASSERT macros only work in
    // functions that return void.
    EXPECT_FALSE(lines.empty());
    if (!lines.empty()) {
        EXPECT_EQ("from to", lines.front());
    }
    for (size_t i = 1; i < lines.size(); ++i) {
        std::istringstream words{lines[i]};
        std::string from;
        std::string to;
        // Fields split on whitespace, so names must not contain spaces.
        words >> from >> to;
        clusters[to].push_back(from);
    }
    return clusters;
}

// Read name -> the transcript it was made from.
std::map<std::string, std::string> Truth()
{
    // molecules.tsv has a header line, then tab-separated fields with the read name in the second
    // and its transcript in the third; at() throws on a shorter line.
    std::map<std::string, std::string> truth;
    const auto lines = Lines(TempDir::Read(kSmall + "molecules.tsv"));
    for (size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> fields;
        std::istringstream in{lines[i]};
        for (std::string field; std::getline(in, field, '\t');)
            fields.push_back(field);
        truth[fields.at(1)] = fields.at(2);
    }
    return truth;
}

// A smaller input: the first `n` reads of the example.
std::string SmallInput(const TempDir& dir, int n)
{
    const std::string sam = dir.File("small.sam");
    // The subshell sends the header and the first n records into one SAM file. With n = 0 the file
    // holds only the header, which makes an empty input.
    Command("(" + std::string{SAMTOOLS_EXECUTABLE} + " view -H " + kSmall + "ccs.bam; " +
            SAMTOOLS_EXECUTABLE + " view " + kSmall + "ccs.bam | head -n " + std::to_string(n) +
            ") > " + sam);
    const std::string bam = dir.File("small.bam");
    Samtools("view -b -o " + bam + " " + sam);
    return bam;
}

}  // namespace

TEST(ClusterRunner, ClustersOfTheExampleMatchItsTruth)
{
    // The workflow as the README gives it: refine removes the poly(A) tails,
    // cluster takes its FLNC dataset.
    TempDir dir;
    // refine writes flnc.bam and, next to it, the flnc.consensusreadset.xml that cluster reads.
    const auto refine = RunTavrin3({"refine", "--require-polya", kSmall + "ccs.consensusreadset.xml",
                                    kSmall + "primers.fasta", dir.File("flnc.bam")});
    ASSERT_EQ(0, refine.status) << refine.err;
    const std::string out = dir.File("unpolished.bam");
    const auto result =
        RunTavrin3({"cluster", dir.File("flnc.consensusreadset.xml"), out, "-j", "2"});
    ASSERT_EQ(0, result.status) << result.err;

    ASSERT_TRUE(BamIsValid(out));
    EXPECT_TRUE(std::filesystem::exists(out + ".zqi"));
    const std::string xml = dir.File("unpolished.transcriptset.xml");
    ASSERT_TRUE(XmlIsValid(xml));
    const auto fasta = Lines(TempDir::Read(dir.File("unpolished.fasta")));
    const int records = std::stoi(Samtools("view -c " + out));
    // Each transcript takes two FASTA lines, header and bases, so the line count is twice the BAM
    // record count.
    EXPECT_EQ(static_cast<size_t>(2 * records), fasta.size());
    EXPECT_NE(std::string::npos,
              TempDir::Read(xml).find("<zqds:NumRecords>" + std::to_string(records) + "<"));

    // Every transcript record lists the members that the membership file
    // gives its cluster.
    const auto clusters = ReadClusters(dir.File("unpolished.cluster"));
    const auto sam = Lines(Samtools("view " + out));
    ASSERT_EQ(static_cast<size_t>(records), sam.size());
    for (size_t i = 0; i < sam.size(); ++i) {
        // Records are named transcript/0, transcript/1 and so on, in file order.
        EXPECT_EQ(0u, sam[i].find("transcript/" + std::to_string(i) + "\t"));
        const auto im = sam[i].find("im:Z:");
        ASSERT_NE(std::string::npos, im);
        // The im value runs to the next tab. If im were the last field, find would give npos and
        // substr would take the rest of the line.
        std::string members = sam[i].substr(im + 5, sam[i].find('\t', im) - im - 5);
        const std::string first = members.substr(0, members.find(','));
        bool found = false;
        // The membership file must hold a cluster whose members, joined by commas in file order,
        // equal the im list. That cluster's size must then appear as is and as the FASTA coverage
        // of the same transcript.
        for (const auto& cluster : clusters) {
            std::string joined;
            for (const auto& name : cluster.second)
                joined += (joined.empty() ? "" : ",") + name;
            if (joined == members) {
                found = true;
                EXPECT_NE(std::string::npos,
                          sam[i].find("is:i:" + std::to_string(cluster.second.size())));
                EXPECT_EQ(0u, fasta[2 * i].find(
                                  ">isoform_" + std::to_string(i) + " full_length_coverage=" +
                                  std::to_string(cluster.second.size()) + ";length="));
            }
        }
        EXPECT_TRUE(found) << members;
    }

    // Clusters are pure, and all reads of a transcript with two FLNC reads
    // or more end in one cluster: without their tails they differ at the
    // 3' end by no more than the overhang that cluster accepts.
    const auto truth = Truth();
    const auto flnc = Lines(Samtools("view " + dir.File("flnc.bam") + " | cut -f1"));
    std::map<std::string, int> readsPerTranscript;
    // truth.at throws if an FLNC read is missing from molecules.tsv.
    for (const auto& name : flnc)
        ++readsPerTranscript[truth.at(name)];
    std::map<std::string, std::set<std::string>> clustersOfTranscript;
    std::map<std::string, int> clusteredPerTranscript;
    int clustered = 0;
    int agreeing = 0;
    // For each cluster, votes counts its members per true transcript, and the largest count is the
    // number of members agreeing with the cluster's majority.
    for (const auto& cluster : clusters) {
        std::map<std::string, int> votes;
        for (const auto& name : cluster.second) {
            ++votes[truth.at(name)];
            clustersOfTranscript[truth.at(name)].insert(cluster.first);
            ++clusteredPerTranscript[truth.at(name)];
        }
        int best = 0;
        for (const auto& vote : votes)
            best = std::max(best, vote.second);
        // clustered counts every read listed in the membership file.
        clustered += static_cast<int>(cluster.second.size());
        agreeing += best;
    }
    int expectedTranscripts = 0;
    int foundWhole = 0;
    for (const auto& entry : readsPerTranscript) {
        // Transcripts with a single FLNC read are left out of the expected count.
        if (entry.second < 2) continue;
        ++expectedTranscripts;
        // A transcript is found whole when all its reads sit in one cluster and that cluster holds
        // every one of its FLNC reads.
        if (clustersOfTranscript[entry.first].size() == 1 &&
            clusteredPerTranscript[entry.first] == entry.second)
            ++foundWhole;
    }
    // At least 95% of clustered reads must agree with their cluster's majority. The integer
    // division rounds down, so 57 clustered reads need 54 agreeing.
    EXPECT_GE(agreeing, clustered * 95 / 100);
    // Multiplying both sides keeps the 95% comparison exact in integers.
    EXPECT_GE(foundWhole * 100, expectedTranscripts * 95) << foundWhole << " of " << expectedTranscripts;
    // At least 90% of the FLNC reads must appear in the membership file.
    EXPECT_GE(clustered * 10, static_cast<int>(flnc.size()) * 9);
}

TEST(ClusterRunner, OutputsDoNotDependOnTheThreadCount)
{
    // Worker threads take batches in any order; what they find must not.
    TempDir dir;
    const std::string input = SmallInput(dir, 120);
    std::map<std::string, std::string> first;
    // One and three worker threads run over the same input.
    for (const std::string threads : {"1", "3"}) {
        const std::string stem = dir.File("j" + threads);
        const auto result = RunTavrin3({"cluster", input, stem + ".bam", "-j", threads});
        ASSERT_EQ(0, result.status) << result.err;
        // Records are compared without the BAM header, which holds each run's own command line and
        // paths.
        const std::map<std::string, std::string> outputs{
            {"fasta", TempDir::Read(stem + ".fasta")},
            {"cluster", TempDir::Read(stem + ".cluster")},
            {"records", Samtools("view " + stem + ".bam")}};
        // "from to\n" is 8 characters, so anything longer means the membership file lists at least
        // one read.
        EXPECT_GT(outputs.at("cluster").size(), 8u);
        // The first run's outputs become the reference for the second.
        if (first.empty())
            first = outputs;
        else
            for (const auto& output : outputs)
                EXPECT_EQ(first.at(output.first), output.second) << output.first;
    }
}

TEST(ClusterRunner, SplitXmlOutputAndClusterFileRerun)
{
    TempDir dir;
    const std::string input = SmallInput(dir, 80);
    const std::string out = dir.File("run.transcriptset.xml");
    // With an XML output path the stem is run. --split-bam 2 gives run.0 and run.1, each with its
    // own dataset, while the FASTA stays in one file.
    const auto first = RunTavrin3({"cluster", input, out, "--split-bam", "2", "-j", "1"});
    ASSERT_EQ(0, first.status) << first.err;
    int total = 0;
    for (int k = 0; k < 2; ++k) {
        const std::string stem = dir.File("run." + std::to_string(k));
        ASSERT_TRUE(BamIsValid(stem + ".bam")) << stem;
        ASSERT_TRUE(XmlIsValid(stem + ".transcriptset.xml"));
        const std::string xml = TempDir::Read(stem + ".transcriptset.xml");
        EXPECT_NE(std::string::npos, xml.find("Name=\"run (unpolished)\""));
        // Each dataset refers to its own BAM by a relative file name.
        EXPECT_NE(std::string::npos, xml.find("ResourceId=\"run." + std::to_string(k) + ".bam\""));
        total += std::stoi(Samtools("view -c " + stem + ".bam"));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("run.2.bam")));
    // run.fasta covers the transcripts of both parts, two lines each.
    EXPECT_EQ(static_cast<size_t>(2 * total), Lines(TempDir::Read(dir.File("run.fasta"))).size());
    EXPECT_GT(total, 2);

    // Reading the membership back gives the same clusters.
    const std::string again = dir.File("again.bam");
    // A membership file given as fourth argument is read instead of clustering afresh. Writing it
    // out again must give the same clusters and the same record count.
    const auto second = RunTavrin3({"cluster", input, again, dir.File("run.cluster")});
    ASSERT_EQ(0, second.status) << second.err;
    EXPECT_EQ(ReadClusters(dir.File("run.cluster")), ReadClusters(dir.File("again.cluster")));
    EXPECT_EQ(total, std::stoi(Samtools("view -c " + again)));
}

TEST(ClusterRunner, NoConsensusWritesTheMembershipFileOnly)
{
    TempDir dir;
    const std::string input = SmallInput(dir, 40);
    const auto result =
        RunTavrin3({"cluster", input, dir.File("nc.bam"), "--no-consensus", "--log-level", "INFO"});
    ASSERT_EQ(0, result.status) << result.err;
    EXPECT_TRUE(std::filesystem::exists(dir.File("nc.cluster")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("nc.bam")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("nc.fasta")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("nc.transcriptset.xml")));
    // Each step's timing line: the label in a field of 25, then the time.
    EXPECT_NE(std::string::npos, result.err.find("Sort Reads               : "));
    // The Read BAM line carries the read count, 40 here, in parentheses.
    EXPECT_NE(std::string::npos, result.err.find("Read BAM                 : (40) "));
    EXPECT_NE(std::string::npos, result.err.find("Run Time: "));
    EXPECT_NE(std::string::npos, result.err.find("CPU Time: "));
    EXPECT_NE(std::string::npos, result.err.find("Peak RSS: "));
}

TEST(ClusterRunner, NoConsensusMergeRunsOneConsensusAndOneMerge)
{
    TempDir dir;
    const std::string input = SmallInput(dir, 40);
    // Counts lines holding the label whose next character is not "(", which leaves out lines
    // carrying a count after the label, as the Read BAM line does.
    const auto countLines = [](const std::string& log, const std::string& start) {
        int n = 0;
        for (const auto& line : Lines(log)) {
            const auto at = line.find(start);
            if (at != std::string::npos && line.compare(at + start.size(), 1, "(") != 0) ++n;
        }
        return n;
    };
    struct Case
    {
        std::vector<std::string> flags;
        int consensusLines;
        int mergeLines;  // the closing line of each merge by mapping
    };
    // By default two consensus lines and two merge closing lines appear; --no-consensus-merge
    // leaves one of each.
    const std::vector<Case> cases{{{}, 2, 2}, {{"--no-consensus-merge"}, 1, 1}};
    for (const auto& c : cases) {
        // Each case writes the same output path, replacing the previous case's files.
        std::vector<std::string> args{"cluster", input, dir.File("m.bam"), "--log-level", "INFO"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const auto result = RunTavrin3(args);
        ASSERT_EQ(0, result.status) << result.err;
        EXPECT_EQ(c.consensusLines, countLines(result.err, "Consensus                : "))
            << result.err;
        EXPECT_EQ(c.mergeLines, countLines(result.err, "Merge by mapping         : "))
            << result.err;
        EXPECT_TRUE(BamIsValid(dir.File("m.bam")));
    }
}

TEST(ClusterRunner, EmptyInputRunsToTheEnd)
{
    TempDir dir;
    // n = 0 gives a BAM with the header and no records.
    const std::string input = SmallInput(dir, 0);
    // A non-BAM file at the output path must be reported and replaced, not read.
    dir.Write("e.bam", "not a BAM file");  // an earlier output is replaced
    const auto result = RunTavrin3({"cluster", input, dir.File("e.bam")});
    ASSERT_EQ(0, result.status) << result.err;
    EXPECT_NE(std::string::npos,
              result.err.find("Overwriting existing output file: " + dir.File("e.bam")));
    ASSERT_TRUE(BamIsValid(dir.File("e.bam")));
    // Samtools returns the raw output, newline included.
    EXPECT_EQ("0\n", Samtools("view -c " + dir.File("e.bam")));
    EXPECT_EQ("from to\n", TempDir::Read(dir.File("e.cluster")));
    EXPECT_EQ("", TempDir::Read(dir.File("e.fasta")));
}

TEST(ClusterRunner, ArgumentErrorsEndWithStatusOne)
{
    TempDir dir;
    const std::string existing = dir.Write("exists.bam", "");
    struct Case
    {
        std::vector<std::string> args;
        std::string message;
    };
    // Each case must end with status 1 and put the given text on standard error. The cases are
    // missing arguments, a missing or unsupported input, an unknown output extension, an
    // unreadable membership file and a negative split count.
    const std::vector<Case> cases{
        {{"cluster", "-j", "1"}, "ERROR: Please provide input files, see --help\n"},
        {{"cluster", kSmall + "ccs.bam"},
         "ERROR: Please provide the input BAM file and the output BAM file\n"},
        {{"cluster", dir.File("missing.bam"), dir.File("o.bam")},
         "Input data file does not exist: "},
        {{"cluster", kSmall + "primers.fasta", dir.File("o.bam")}, "Unsupported input data file "},
        {{"cluster", kSmall + "ccs.bam", dir.File("o.txt")},
         "ERROR: Unknown file extension for output file: "},
        {{"cluster", kSmall + "ccs.bam", dir.File("o.bam"), dir.File("missing.cluster")},
         "Cannot open input file."},
        {{"cluster", kSmall + "ccs.bam", dir.File("o.bam"), "--split-bam", "-1"},
         "--split-bam has to be a positive number!"},
    };
    for (const auto& c : cases) {
        const auto result = RunTavrin3(c.args);
        EXPECT_EQ(1, result.status) << c.message;
        EXPECT_NE(std::string::npos, result.err.find(c.message)) << result.err;
    }
    // None of the failing runs may create the output.
    EXPECT_FALSE(std::filesystem::exists(dir.File("o.bam")));
}

TEST(ClusterRunner, DatasetFiltersSelectTheInputReads)
{
    TempDir dir;
    // A dataset over the example BAM, given by absolute paths, with a filter keeping reads of
    // length 2000 or more; &gt;= is the escaped form of >=.
    const std::string input = dir.Write("long.consensusreadset.xml",
                                        R"(<?xml version="1.0" encoding="utf-8"?>
<zqds:ConsensusReadSet MetaType="Zorvik.DataSet.ConsensusReadSet" Name="long reads" Tags="ccs" UniqueId="3321e8eb-a644-40c2-862e-ad012e86ce42" Version="3.0.1" xmlns="http://schemas.zorvik.com/ZorvikDatasets.xsd" xmlns:zqbase="http://schemas.zorvik.com/ZorvikBaseDataModel.xsd" xmlns:zqds="http://schemas.zorvik.com/ZorvikDatasets.xsd">
  <zqbase:ExternalResources>
    <zqbase:ExternalResource MetaType="Zorvik.ConsensusReadFile.ConsensusReadBamFile" ResourceId=")" +
                                            kSmall + R"(ccs.bam">
      <zqbase:FileIndices>
        <zqbase:FileIndex MetaType="Zorvik.Index.ZorvikIndex" ResourceId=")" +
                                            kSmall + R"(ccs.bam.zqi" />
      </zqbase:FileIndices>
    </zqbase:ExternalResource>
  </zqbase:ExternalResources>
  <zqds:Filters>
    <zqds:Filter>
      <zqbase:Properties>
        <zqbase:Property Name="length" Operator="&gt;=" Value="2000" />
      </zqbase:Properties>
    </zqds:Filter>
  </zqds:Filters>
</zqds:ConsensusReadSet>
)");
    // samtools counts the same reads with its own filter expression, giving the count the log must
    // show.
    const std::string expected = Samtools("view -c -e 'length(seq)>=2000' " + kSmall + "ccs.bam");
    const auto result =
        RunTavrin3({"cluster", input, dir.File("long.transcriptset.xml"), "--log-level", "INFO"});
    ASSERT_EQ(0, result.status) << result.err;
    // The trailing newline of the samtools count is removed before it is placed in the parentheses
    // of the Read BAM line.
    EXPECT_NE(std::string::npos, result.err.find("Read BAM                 : (" +
                                                 expected.substr(0, expected.size() - 1) + ") "))
        << result.err;
    const std::string xml = TempDir::Read(dir.File("long.transcriptset.xml"));
    // Name and Tags come from the input dataset, with (unpolished) and the tags unpolished and
    // hidden added.
    EXPECT_NE(std::string::npos, xml.find("Name=\"long reads (unpolished)\""));
    EXPECT_NE(std::string::npos, xml.find("Tags=\"ccs,unpolished,hidden\""));
    EXPECT_TRUE(XmlIsValid(dir.File("long.transcriptset.xml")));
}
