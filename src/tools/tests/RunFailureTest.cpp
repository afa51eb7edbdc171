// How refine and cluster fail: bad output names, write errors, signals and
// bad input end the run with status 1 and a message that names what is
// wrong, and leave no output, finished or temporary, behind. Only a run
// killed outright leaves its temporaries, which the next run removes. A run
// started with its standard streams closed runs as any other.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <htslib/bgzf.h>
#include <nlohmann/json.hpp>

#include "CommandOutput.h"
#include "index/ZqiBuilder.h"
#include "index/ZqiFile.h"
#include "io/TempFileProducer.h"
#include "io/BamFile.h"
#include "io/BamReader.h"
#include "io/BamWriter.h"
#include "record/BamRecord.h"
#include "record/BamRecordImpl.h"
#include "record/Tag.h"
#include "tests/ExampleReads.h"
#include "tests/RunTavrin3.h"
#include "utility/BoundedText.h"

using testing::HasSubstr;
using testing::Not;
using Zorvik::tests::FilesIn;
using Zorvik::tests::RunTavrin3;
using Zorvik::tests::SmallBam;
using Zorvik::tests::TempDir;

namespace {

const std::string Small = TAVRIN_SOURCE_DIR "/examples/small/";
const std::string Samtools = SAMTOOLS_EXECUTABLE;

// A ConsensusReadSet over one BAM file with one filter property.
std::string FilteredDataSet(const TempDir& dir, const std::string& bam, const std::string& property,
                            const std::string& value)
{
    return dir.Write("filtered.consensusreadset.xml",
                     R"(<?xml version="1.0" encoding="utf-8"?>
<zqds:ConsensusReadSet MetaType="Zorvik.DataSet.ConsensusReadSet" Name="filtered" UniqueId="0e3c4c4e-70e4-4e7b-9ad8-7d1f3c1f9d11" Version="3.0.1" xmlns="http://schemas.zorvik.com/ZorvikDatasets.xsd" xmlns:zqbase="http://schemas.zorvik.com/ZorvikBaseDataModel.xsd" xmlns:zqds="http://schemas.zorvik.com/ZorvikDatasets.xsd">
  <zqbase:ExternalResources>
    <zqbase:ExternalResource MetaType="Zorvik.ConsensusReadFile.ConsensusReadBamFile" ResourceId=")" +
                         bam + R"(" />
  </zqbase:ExternalResources>
  <zqds:Filters>
    <zqds:Filter>
      <zqbase:Properties>
        <zqbase:Property Name=")" + property + R"(" Operator="&gt;=" Value=")" + value + R"(" />
      </zqbase:Properties>
    </zqds:Filter>
  </zqds:Filters>
</zqds:ConsensusReadSet>
)");
}

std::string Bytes(const std::string& path) { return TempDir::Read(path); }

// The uncompressed bytes of a BAM file.
std::string Uncompressed(const std::string& bam)
{
    BGZF* in = bgzf_open(bam.c_str(), "r");
    std::string raw;
    char buffer[1 << 16];
    ssize_t got = 0;
    while ((got = bgzf_read(in, buffer, sizeof(buffer))) > 0)
        raw.append(buffer, static_cast<size_t>(got));
    bgzf_close(in);
    return raw;
}

// Writes the bytes as a BGZF file, end-of-file block included.
void WriteCompressed(const std::string& path, const std::string& raw)
{
    BGZF* out = bgzf_open(path.c_str(), "w");
    EXPECT_EQ(static_cast<ssize_t>(raw.size()), bgzf_write(out, raw.data(), raw.size()));
    EXPECT_EQ(0, bgzf_close(out));
}

// A copy of a BAM file whose last record lacks its final `bytes` bytes, in
// an otherwise well-formed file (its header and end-of-file block intact).
std::string BamWithItsLastRecordCut(const TempDir& dir, const std::string& bam, size_t bytes)
{
    const std::string raw = Uncompressed(bam);
    const std::string cut = dir.File("cut.bam");
    WriteCompressed(cut, raw.substr(0, raw.size() - bytes));
    return cut;
}

// A copy of a BAM file with `from` replaced by `to` in its header text. The
// bytes are edited, as samtools and the header writer refuse what `to` may
// hold: a CR, say, that a header written elsewhere can still carry.
std::string BamWithHeaderEdited(const TempDir& dir, const std::string& bam,
                                const std::string& from, const std::string& to)
{
    // The magic number, the text's length and the text.
    std::string raw = Uncompressed(bam);
    int32_t length = 0;
    std::memcpy(&length, raw.data() + 4, sizeof(length));
    std::string text = raw.substr(8, static_cast<size_t>(length));
    const size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    text.replace(at, from.size(), to);
    raw.replace(8, static_cast<size_t>(length), text);
    length = static_cast<int32_t>(text.size());
    raw.replace(4, sizeof(length), reinterpret_cast<const char*>(&length), sizeof(length));
    const std::string edited = dir.File("header.bam");
    WriteCompressed(edited, raw);
    return edited;
}

// A copy of a BAM file with its first `count` records changed by `edit`;
// samtools reads names and tags as text and would refuse some of what the
// edit puts there.
std::string BamWithFirstRecordsEdited(const TempDir& dir, const std::string& bam, int count,
                                      const std::function<void(Zorvik::BAM::BamRecordImpl&)>& edit)
{
    const std::string edited = dir.File("edited.bam");
    Zorvik::BAM::BamReader reader{bam};
    Zorvik::BAM::BamWriter writer{edited, reader.Header()};
    Zorvik::BAM::BamRecord record;
    for (int i = 0; reader.GetNext(record); ++i) {
        if (i < count) edit(record.Impl());
        writer.Write(record);
    }
    writer.Close();
    return edited;
}

}  // namespace

TEST(RunFailure, UnwritableOutputFolderFailsBeforeAnyWork)
{
    TempDir dir;
    const std::string input = SmallBam(dir, "in", 40);
    // A folder that root cannot write to either: a path through a regular
    // file. A folder without write permission works only for other users.
    dir.Write("blocker", "");
    std::vector<std::string> outputs{dir.File("blocker/out.bam")};
    if (geteuid() != 0) {
        std::filesystem::create_directory(dir.File("readonly"));
        chmod(dir.File("readonly").c_str(), 0555);
        outputs.push_back(dir.File("readonly/out.bam"));
    }
    for (const auto& output : outputs) {
        const std::string folder = output.substr(0, output.rfind('/'));
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"cluster", input, output},
              std::vector<std::string>{"refine", input, Small + "primers.fasta", output}}) {
            const auto run = RunTavrin3(args);
            EXPECT_EQ(1, run.status) << args[0] << ' ' << output;
            EXPECT_THAT(run.err, HasSubstr("ERROR: Output file " + folder + "/out.")) << run.err;
            EXPECT_THAT(run.err, Not(HasSubstr("Read BAM"))) << "the run must not start";
        }
    }
    std::set<std::string> expected{"blocker", "in.bam", "in.sam"};
    if (geteuid() != 0) {
        expected.insert("readonly");
        EXPECT_TRUE(FilesIn(dir.File("readonly")).empty());
    }
    const auto files = FilesIn(dir.File(""));
    EXPECT_EQ(expected, std::set<std::string>(files.begin(), files.end()));
}

TEST(RunFailure, FileSizeLimitFailsTheRunAndLeavesNothing)
{
    // Beyond the limit a write fails as on a full disk (the tool is not
    // killed by SIGXFSZ); the failed run removes its files.
    TempDir dir;
    const std::string input = SmallBam(dir, "in", 120);
    const std::string out = dir.File("out");
    std::filesystem::create_directory(out);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"cluster", input, out + "/o.bam"},
          std::vector<std::string>{"refine", input, Small + "primers.fasta", out + "/o.bam"}}) {
        const auto run = RunTavrin3(args, 16 * 1024);
        EXPECT_EQ(1, run.status) << args[0];
        EXPECT_THAT(run.err, HasSubstr("ERROR: ")) << args[0];
        EXPECT_THAT(run.err, HasSubstr(out + "/o.")) << run.err;
        EXPECT_TRUE(FilesIn(out).empty()) << args[0] << ": " << FilesIn(out).front();
    }
}

// The signals a terminal or a job system sends to end a run: each ends it
// by that signal, with its temporaries removed.
TEST(RunFailure, InterruptedRunLeavesNothing)
{
    TempDir dir;
    const std::string input = SmallBam(dir, "in", 300);
    ASSERT_EQ(0, RunTavrin3({"cluster", SmallBam(dir, "few", 40), dir.File("t.bam")}).status);
    const std::vector<std::string> cluster{"cluster", input, "o.bam", "-j", "1"};
    const std::vector<std::string> polish{"polish", dir.File("t.transcriptset.xml"),
                                          Small + "subreads.subreadset.xml", "o.bam", "-j", "1"};
    struct Case
    {
        std::vector<std::string> args;  // the output "o.bam" goes into the case's folder
        int sig;
    };
    std::vector<Case> cases;
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU})
        cases.push_back({cluster, sig});
    for (const int sig : {SIGHUP, SIGTERM})
        cases.push_back({polish, sig});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + std::to_string(c.sig));
        const std::string out = dir.File(c.args[0] + std::to_string(c.sig));
        std::filesystem::create_directory(out);
        std::vector<std::string> args;
        for (const auto& arg : c.args)
            args.push_back(arg == "o.bam" ? out + "/o.bam" : arg);
        const pid_t pid = Zorvik::tests::StartTavrin3(args, c.sig);
        // The outputs are taken at the start of the run, long before it ends.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds{20};
        while (FilesIn(out).empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds{1});
        kill(pid, c.sig);
        int raw = 0;
        waitpid(pid, &raw, 0);
        EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == c.sig) << raw;
        EXPECT_TRUE(FilesIn(out).empty()) << FilesIn(out).front();
    }
}

// A run whose log goes to a pipe that nobody reads any more ends by
// SIGPIPE at its first line, as any program does, and removes its
// temporaries first.
TEST(RunFailure, ARunWhoseLogReaderHasGoneEndsBySigpipeAndLeavesNothing)
{
    TempDir dir;
    const std::string input = SmallBam(dir, "in", 300);
    const std::string out = dir.File("out");
    std::filesystem::create_directory(out);
    const std::string output = out + "/o.bam";
    int ends[2];
    ASSERT_EQ(0, pipe(ends));
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        close(ends[0]);
        // Nothing reads the pipe; the run logs into it once its outputs
        // are taken.
        dup2(ends[1], 2);
        close(ends[1]);
        execl(TAVRIN3_EXECUTABLE, TAVRIN3_EXECUTABLE, "cluster", input.c_str(), output.c_str(), "-j",
              "1", "--log-level", "DEBUG", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds{20};
    while (FilesIn(out).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds{1});
    close(ends[0]);
    int raw = 0;
    waitpid(pid, &raw, 0);
    EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGPIPE) << raw;
    EXPECT_TRUE(FilesIn(out).empty()) << FilesIn(out).front();
}

TEST(RunFailure, AnOutputThatIsAnInputIsRefused)
{
    TempDir dir;
    const std::string input = SmallBam(dir, "in", 60);
    ASSERT_EQ(0, RunTavrin3({"refine", input, Small + "primers.fasta", dir.File("flnc.bam")}).status);
    const std::string flnc = Bytes(dir.File("flnc.bam"));
    const std::string flncIndex = Bytes(dir.File("flnc.bam.zqi"));
    struct Case
    {
        std::vector<std::string> args;
        std::string replaced;
    };
    const std::vector<Case> cases{
        // The dataset's BAM file would be flnc.bam again, reached another way.
        {{"cluster", dir.File("flnc.consensusreadset.xml"), dir.File("./flnc.transcriptset.xml")},
         dir.File("flnc.bam")},
        {{"refine", dir.File("flnc.bam"), Small + "primers.fasta", dir.File("flnc.bam")},
         dir.File("flnc.bam")},
        {{"cluster", input, dir.File("c.bam"), dir.File("c.cluster")}, dir.File("c.cluster")},
    };
    dir.Write("c.cluster", "from to\n");
    for (const auto& c : cases) {
        const auto run = RunTavrin3(c.args);
        EXPECT_EQ(1, run.status) << c.args[2];
        EXPECT_THAT(run.err, HasSubstr("would replace the input file " + c.replaced)) << run.err;
    }
    EXPECT_EQ(flnc, Bytes(dir.File("flnc.bam")));
    EXPECT_EQ(flncIndex, Bytes(dir.File("flnc.bam.zqi")));
    EXPECT_EQ("from to\n", Bytes(dir.File("c.cluster")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("flnc.fasta")));
}

TEST(RunFailure, FoldersWhereFilesBelongAreRefusedUpFront)
{
    TempDir dir;
    const std::string input = SmallBam(dir, "in", 40);
    std::filesystem::create_directory(dir.File("a.fasta"));
    std::filesystem::create_directory(dir.File("b.report.csv"));
    std::filesystem::create_directory(dir.File("folder.cluster"));
    struct Case
    {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"cluster", input, dir.File("a.bam")}, "Output file " + dir.File("a.fasta") + " is a folder"},
        {{"refine", input, Small + "primers.fasta", dir.File("b.bam")},
         "Output file " + dir.File("b.report.csv") + " is a folder"},
        {{"cluster", input, dir.File("c.bam"), dir.File("folder.cluster")},
         "Cluster file " + dir.File("folder.cluster") + " is a folder"},
    };
    for (const auto& c : cases) {
        const auto run = RunTavrin3(c.args);
        EXPECT_EQ(1, run.status) << c.message;
        EXPECT_THAT(run.err, HasSubstr(c.message)) << run.err;
        EXPECT_THAT(run.err, Not(HasSubstr("Read BAM")));
    }
    EXPECT_EQ(5u, FilesIn(dir.File("")).size());

    // Split file names are checked once the number of reads is known,
    // before the clustering.
    std::filesystem::create_directory(dir.File("d.1.bam"));
    const auto run = RunTavrin3(
        {"cluster", input, dir.File("d.bam"), "--split-bam", "3", "--log-level", "INFO"});
    EXPECT_EQ(1, run.status);
    EXPECT_THAT(run.err, HasSubstr("Output file " + dir.File("d.1.bam") + " is a folder"));
    EXPECT_THAT(run.err, Not(HasSubstr("Read to clusters")));
    EXPECT_EQ(6u, FilesIn(dir.File("")).size());
}

TEST(RunFailure, DuplicateReadNamesEndTheRunWithAMessage)
{
    // Two BAM files holding the same reads used to abort inside minimap2.
    TempDir dir;
    const std::string input = SmallBam(dir, "in", 60);
    std::filesystem::copy_file(input, dir.File("copy.bam"));
    const std::string fofn = dir.Write("two.fofn", input + "\n" + dir.File("copy.bam") + "\n");
    const auto run = RunTavrin3({"cluster", fofn, dir.File("o.bam")});
    EXPECT_EQ(1, run.status);
    EXPECT_THAT(run.err, HasSubstr("occurs more than once in the input " + fofn));
}

TEST(RunFailure, ResolvedContractWithAnUnusableProcessorCountIsRefused)
{
    TempDir dir;
    const std::string input = SmallBam(dir, "in", 40);
    for (const std::string nproc : {"1e30", "-1.5", "70000.5"}) {
        const std::string rtc = dir.Write(
            "rtc.json", R"({"resolved_tool_contract": {"options": {}, "log_level": "INFO", "nproc": )" +
                            nproc + R"(, "input_files": [")" + input + R"("], "output_files": [")" +
                            dir.File("o.transcriptset.xml") + R"("]}})");
        const auto run = RunTavrin3({"cluster", "--resolved-tool-contract", rtc});
        EXPECT_EQ(1, run.status) << nproc;
        EXPECT_THAT(run.err, HasSubstr("for nproc is not a whole number from 0 to 65535")) << nproc;
        EXPECT_FALSE(std::filesystem::exists(dir.File("o.cluster"))) << nproc;
    }
}

TEST(RunFailure, OutputsReplaceLinksInsteadOfWritingThroughThem)
{
    TempDir dir;
    const std::string input = SmallBam(dir, "in", 40);
    const std::string victim = dir.Write("victim", "keep me");
    std::filesystem::create_symlink(victim, dir.File("o.fasta"));
    std::filesystem::create_symlink(victim, dir.File("o.cluster"));
    ASSERT_EQ(0, RunTavrin3({"cluster", input, dir.File("o.bam")}).status);
    EXPECT_EQ("keep me", Bytes(victim));
    EXPECT_FALSE(std::filesystem::is_symlink(dir.File("o.fasta")));
    EXPECT_THAT(Bytes(dir.File("o.cluster")), HasSubstr("from to\n"));
}

TEST(RunFailure, BadInputIsNamedInAPlainSentence)
{
    TempDir dir;
    const std::string good = SmallBam(dir, "good", 60);
    const std::string other = SmallBam(dir, "other", 90);
    const std::string empty = SmallBam(dir, "empty", 0);
    Zorvik::BAM::ZqiFile::CreateForBam(Zorvik::BAM::BamFile{other}, -1, 1);
    Zorvik::BAM::ZqiFile::CreateForBam(Zorvik::BAM::BamFile{empty}, -1, 1);
    const auto withIndexOf = [&dir, &good](const std::string& indexed, const std::string& name) {
        const std::string bam = dir.File(name + ".bam");
        std::filesystem::copy_file(good, bam);
        std::filesystem::copy_file(indexed + ".zqi", bam + ".zqi");
        return FilteredDataSet(dir, bam, "length", "100");
    };
    std::string odd = TempDir::Read(FilteredDataSet(dir, good, "length", "100"));
    for (size_t at = odd.find("ConsensusReadSet"); at != std::string::npos;
         at = odd.find("ConsensusReadSet", at))
        odd.replace(at, 16, "FooSet");
    const std::string typeless = dir.Write("odd.xml", odd);

    struct Case
    {
        std::string tool;
        std::string input;  // made just before the run: datasets share their name
        std::string message;
    };
    const std::vector<Case> cases{
        {"cluster", typeless, "Input file " + typeless + " cannot be read as a dataset: unknown dataset type \"FooSet\""},
        {"cluster", "tstart", "a filter on the reference start needs aligned records"},
        {"cluster", "index of another file",
         "Index file '" + dir.File("a.bam.zqi") + "' does not belong to BAM file '" +
             dir.File("a.bam") + "': it belongs to another file or is stale ("},
        {"cluster", "index without rows",
         "the file holds more records than the 0 its index lists"},
        {"cluster", "np:Z:x", "tag np (number of passes) must be an integer, but holds text"},
        {"refine", "zm:Z:x", "tag zm (hole number) must be an integer, but holds text"},
        {"refine", "rq:Z:x", "tag rq (read accuracy) must be a floating-point number, but holds text"},
        {"refine", "RG:Z:0000beef", "its read group 0000beef (tag RG) is not in the header"},
    };
    for (const auto& c : cases) {
        std::string input = c.input;
        if (c.input == "tstart") {
            Zorvik::BAM::ZqiFile::CreateForBam(Zorvik::BAM::BamFile{good}, -1, 1);
            input = FilteredDataSet(dir, good, "tstart", "1");
        } else if (c.input == "index of another file") {
            input = withIndexOf(other, "a");
        } else if (c.input == "index without rows") {
            input = withIndexOf(empty, "z");
        } else if (c.input.find(':') == 2) {
            const std::string tag = c.input.substr(0, 3);
            std::string line = CommandOutput(Samtools + " view " + good + " | head -n 1");
            line.pop_back();  // the line end
            const size_t at = line.find("\t" + tag);
            const std::string present = line.substr(at, line.find('\t', at + 1) - at);
            input = SmallBam(dir, "tagged", 60, present, "\t" + c.input);
        }
        const std::string out = dir.File("out");
        std::filesystem::create_directory(out);
        std::vector<std::string> args{c.tool, input};
        if (c.tool == "refine") args.push_back(Small + "primers.fasta");
        args.push_back(out + "/o.bam");
        const auto run = RunTavrin3(args);
        EXPECT_EQ(1, run.status) << c.input << ": " << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.message)) << c.input;
        for (const std::string raw : {"map::at", "_M_range_check", "conversion not supported",
                                      "bad_get", "probably truncated", "read group ID not found"})
            EXPECT_THAT(run.err, Not(HasSubstr(raw))) << c.input;
        EXPECT_TRUE(FilesIn(out).empty()) << c.input << ": " << FilesIn(out).front();
        std::filesystem::remove_all(out);
        std::filesystem::remove(dir.File("tagged.bam"));
    }
}

TEST(RunFailure, RecordErrorsInRefineLeaveNoOutputAtAll)
{
    // The report used to stay half-written, and a record that only the index
    // builder refused left BAM, XML, JSON and CSV under their final names.
    TempDir dir;
    struct Case
    {
        std::string from;
        std::string to;
        std::string message;
    };
    const std::string line = CommandOutput(Samtools + " view " + Small + "ccs.bam | sed -n 2p");
    const std::string bx = line.substr(line.find("\tbx:"), line.find('\t', line.find("\tbx:") + 1) -
                                                           line.find("\tbx:"));
    const std::vector<Case> cases{
        {bx, "", "Input data is missing tag bx for record "},
        {"\tRG:Z:", "\tRG:Z:0000beef\tXX:Z:", "(tag RG) is not in the header"},
    };
    for (const auto& c : cases) {
        std::string records = CommandOutput(Samtools + " view " + Small + "ccs.bam | head -n 30");
        // The bad record comes after good ones that were already written.
        const size_t second = records.find('\n') + 1;
        const size_t at = records.find(c.from, second);
        records.replace(at, c.from.size(), c.to);
        const std::string sam =
            dir.Write("bad.sam", CommandOutput(Samtools + " view -H " + Small + "ccs.bam") + records);
        CommandOutput(Samtools + " view -b -o " + dir.File("bad.bam") + " " + sam);
        const std::string out = dir.File("out");
        std::filesystem::create_directory(out);
        const auto run =
            RunTavrin3({"refine", dir.File("bad.bam"), Small + "primers.fasta", out + "/flnc.bam"});
        EXPECT_EQ(1, run.status) << c.message;
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_TRUE(FilesIn(out).empty()) << c.message << ": " << FilesIn(out).front();
        std::filesystem::remove_all(out);
    }
}

TEST(RunFailure, TheNextRunRemovesTheTemporariesOfAKilledRun)
{
    TempDir dir;
    const std::string input = SmallBam(dir, "in", 40);
    ASSERT_EQ(0, RunTavrin3({"cluster", input, dir.File("t.bam")}).status);
    const std::string tmp = ".0123456789abcdef.tmp";
    struct Case
    {
        std::string folder;  // in dir, holding the outputs "o.*"
        std::vector<std::string> args;
        std::vector<std::string> outputs;
    };
    const std::vector<Case> cases{
        {"refine",
         {"refine", input, Small + "primers.fasta", dir.File("refine/o.bam")},
         {"o.bam", "o.bam.zqi", "o.consensusreadset.xml", "o.filter_summary.json", "o.report.csv"}},
        {"cluster",
         {"cluster", input, dir.File("cluster/o.bam")},
         {"o.cluster", "o.fasta", "o.bam", "o.bam.zqi", "o.transcriptset.xml"}},
        // Split outputs are named only once the reads are counted.
        {"split",
         {"cluster", input, dir.File("split/o.bam"), "--split-bam", "1"},
         {"o.cluster", "o.fasta", "o.0.bam", "o.0.bam.zqi", "o.0.transcriptset.xml"}},
        {"summarize", {"summarize", dir.File("t.transcriptset.xml"), dir.File("summarize/o.csv")},
         {"o.csv"}},
    };
    // Names outside the pattern and temporaries of outputs these runs do not write.
    const std::vector<std::string> others{"o.bam.0123.tmp", "o.bam.0123456789ABCDEF.tmp",
                                          "o.bam" + tmp + ".old", "q.bam" + tmp,
                                          "o.hq.fasta.gz" + tmp, "q.bam.zqi" + tmp + tmp};
    // The index builder's files are temporaries of the index's temporary.
    const auto leftovers = [&tmp](const std::string& output) {
        std::vector<std::string> names{output + tmp};
        if (output.size() > 4 && output.compare(output.size() - 4, 4, ".zqi") == 0)
            names.push_back(output + tmp + ".fedcba9876543210.tmp");
        return names;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = dir.File(c.folder) + "/";
        std::filesystem::create_directory(folder);
        for (const auto& output : c.outputs)
            for (const auto& leftover : leftovers(output))
                dir.Write(c.folder + "/" + leftover, "partial");
        for (const auto& other : others)
            dir.Write(c.folder + "/" + other, "someone else's");
        const std::string matchingFolder = c.outputs.front() + ".1111111111111111.tmp";
        std::filesystem::create_directory(folder + matchingFolder);

        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--log-level", "INFO"});
        const auto run = RunTavrin3(args);
        ASSERT_EQ(0, run.status) << run.err;
        // summarize logs to standard output, the others to standard error.
        const std::string log = run.out + run.err;
        for (const auto& output : c.outputs)
            for (const auto& leftover : leftovers(output))
                EXPECT_THAT(log, HasSubstr("Removed temporary file of an earlier, interrupted run: " +
                                           folder + leftover))
                    << leftover;
        for (const auto& other : others)
            EXPECT_EQ("someone else's", Bytes(folder + other)) << other;
        std::set<std::string> expected{c.outputs.begin(), c.outputs.end()};
        expected.insert(others.begin(), others.end());
        expected.insert(matchingFolder);
        const auto files = FilesIn(folder);
        EXPECT_EQ(expected, std::set<std::string>(files.begin(), files.end()));
    }
}

// A file the run was given is never taken for a killed run's temporary,
// whatever its name: the resolved tool contract, a positional argument the
// tool passes over, and the files behind the standard streams.
TEST(RunFailure, TheCleanUpNeverRemovesAFileTheRunWasGiven)
{
    TempDir dir;
    const std::string input = SmallBam(dir, "in", 40);
    ASSERT_EQ(0, RunTavrin3({"cluster", input, dir.File("t.bam")}).status);
    const std::string cut = BamWithItsLastRecordCut(dir, dir.File("t.bam"), 50);
    const std::string tmp = ".0123456789abcdef.tmp";
    const std::string subreads = Small + "subreads.subreadset.xml";
    struct Case
    {
        std::string folder;  // in dir, holding the outputs
        std::string given;   // in the folder, named like a temporary of an output
        std::vector<std::string> args;
        Zorvik::tests::Redirects redirects;
        int status;
    };
    const auto in = [&dir](const std::string& folder, const std::string& name) {
        return dir.File(folder + "/" + name);
    };
    const std::vector<Case> cases{
        {"contract", "unpolished.cluster" + tmp,
         {"cluster", "--resolved-tool-contract", in("contract", "unpolished.cluster" + tmp)},
         {},
         0},
        {"ignored", "s.csv" + tmp,
         {"summarize", dir.File("t.transcriptset.xml"), in("ignored", "s.csv" + tmp),
          in("ignored", "s.csv"), "--log-level", "INFO"},
         {},
         0},
        // Summarize logs to standard output: its error line goes to standard
        // error, which must still be there to be read.
        {"stderr", "s.csv" + tmp,
         {"summarize", cut, in("stderr", "s.csv")},
         {"", "", in("stderr", "s.csv" + tmp)},
         1},
        {"refine", "o.bam" + tmp,
         {"refine", input, Small + "primers.fasta", in("refine", "o.bam"), "--log-level", "INFO"},
         {"", in("refine", "o.bam" + tmp), ""},
         0},
        {"cluster", "o.fasta" + tmp,
         {"cluster", input, in("cluster", "o.bam"), "--log-level", "INFO"},
         {"", in("cluster", "o.fasta" + tmp), ""},
         0},
        {"polish", "p.hq.fasta.gz" + tmp,
         {"polish", dir.File("t.transcriptset.xml"), subreads, in("polish", "p.bam"), "-j", "2",
          "--log-level", "INFO"},
         {"", in("polish", "p.hq.fasta.gz" + tmp), ""},
         0},
        {"stdin", "o.cluster" + tmp,
         {"cluster", input, in("stdin", "o.bam"), "--log-level", "INFO"},
         {in("stdin", "o.cluster" + tmp), "", ""},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        std::filesystem::create_directory(dir.File(c.folder));
        const std::string given = in(c.folder, c.given);
        if (c.folder == "contract") {
            dir.Write(c.folder + "/" + c.given, R"({"resolved_tool_contract": {"options": {},
                "log_level": "INFO", "nproc": 1, "input_files": [")" + input + R"("],
                "output_files": [")" + in("contract", "unpolished.transcriptset.xml") + R"("]}})");
        } else if (c.redirects.out.empty() && c.redirects.err.empty()) {
            dir.Write(c.folder + "/" + c.given, "given to the run");
        }
        const std::string before = Bytes(given);
        const auto run = RunTavrin3(c.args, c.redirects);
        EXPECT_EQ(c.status, run.status) << run.out << run.err;
        if (!std::filesystem::exists(given)) {
            ADD_FAILURE() << "removed: " << given;
            continue;
        }
        if (!c.redirects.err.empty()) {
            EXPECT_THAT(Bytes(given), HasSubstr("ERROR: corrupted BAM file: ")) << run.out;
            continue;
        }
        const std::string log = run.out + run.err;
        EXPECT_THAT(log, HasSubstr("Kept a file named like a temporary file, as this run uses it: " +
                                   given));
        if (c.redirects.out.empty()) {
            EXPECT_EQ(before, Bytes(given));
        }
    }
}

// One rule keeps a file from the clean-up: every argument of the command
// line and every string of the contract, at any depth, that names it. With a
// contract, the command line's own arguments are used for nothing, and a
// path deep in an option's value is read by nobody: both are kept all the
// same.
TEST(RunFailure, TheCleanUpKeepsEveryFileTheCallNames)
{
    TempDir dir;
    const std::string input = SmallBam(dir, "in", 40);
    ASSERT_EQ(0, RunTavrin3({"cluster", input, dir.File("t.bam")}).status);
    const std::string transcripts = dir.File("t.transcriptset.xml");
    const std::string subreads = Small + "subreads.subreadset.xml";
    const std::string tmp = ".0123456789abcdef.tmp";
    struct Case
    {
        std::string folder;  // in dir, holding the outputs
        std::string tool;
        std::string given;  // in the folder, named like a temporary of an output
        // Where the contract or the command line names it: "log file" or
        // "argument" beside the contract, or a contract's option value or
        // member in JSON with "@" for the path.
        std::string where;
    };
    const std::vector<Case> cases{
        {"log", "cluster", "u.fasta" + tmp, "log file"},
        {"argument", "cluster", "u.cluster" + tmp, "argument"},
        {"summarize", "summarize", "s.csv" + tmp, "argument"},
        {"polish", "polish", "c.bam" + tmp, "log file"},
        {"array", "cluster", "u.cluster" + tmp, R"(["@"])"},
        {"object", "cluster", "u.bam.zqi" + tmp, R"({"a": [1, {"b": ["x", "@"]}]})"},
        {"refine", "refine", "o.report.csv" + tmp, R"(["@"])"},
        {"polish option", "polish", "c.transcriptset.xml" + tmp, R"({"files": "@"})"},
        {"summarize option", "summarize", "s.csv" + tmp, R"([["@"]])"},
        {"member", "cluster", "u.fasta" + tmp, "member"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = dir.File(c.folder) + "/";
        std::filesystem::create_directory(folder);
        const std::string given = dir.Write(c.folder + "/" + c.given, "given to the run");
        nlohmann::json rtc = {{"log_level", "INFO"}, {"nproc", 1}, {"options", nlohmann::json::object()}};
        if (c.tool == "cluster") {
            rtc["input_files"] = {input};
            rtc["output_files"] = {folder + "u.transcriptset.xml"};
        } else if (c.tool == "refine") {
            rtc["input_files"] = {input, Small + "primers.fasta"};
            rtc["output_files"] = {folder + "o.consensusreadset.xml"};
        } else if (c.tool == "polish") {
            rtc["input_files"] = {transcripts, subreads};
            rtc["output_files"] = {folder + "c.transcriptset.xml", folder + "c.csv"};
        } else {
            rtc["input_files"] = {transcripts};
            rtc["output_files"] = {folder + "s.csv"};
        }
        nlohmann::json document = {{"resolved_tool_contract", rtc}};
        std::vector<std::string> args{c.tool, "--resolved-tool-contract", folder + "rtc.json"};
        if (c.where == "log file") {
            args.insert(args.end(), {"--log-file", given});
        } else if (c.where == "argument") {
            args.push_back(given);
        } else if (c.where == "member") {
            document[given] = "a member nobody reads";
        } else {
            std::string value = c.where;
            value.replace(value.find('@'), 1, given);
            document["resolved_tool_contract"]["options"]["tavrin_" + c.tool +
                                                          ".task_options.zz_files"] =
                nlohmann::json::parse(value);
        }
        dir.Write(c.folder + "/rtc.json", document.dump());
        const auto run = RunTavrin3(args);
        EXPECT_EQ(0, run.status) << run.out << run.err;
        ASSERT_TRUE(std::filesystem::exists(given));
        EXPECT_EQ("given to the run", Bytes(given));
        EXPECT_THAT(run.out + run.err,
                    HasSubstr("Kept a file named like a temporary file, as this run uses it: " + given));
    }
}

// A run killed outright while it builds an index leaves the builder's files
// beside its own temporaries; the next run writing the same outputs removes
// them all, also where the names leave no room for the usual suffix.
TEST(RunFailure, TheNextRunRemovesWhatAKilledIndexBuildLeft)
{
    TempDir dir;
    const std::string input = SmallBam(dir, "in", 40);
    for (const std::string& prefix : {std::string{"o"}, std::string(225, 'n')}) {
        SCOPED_TRACE(prefix.size());
        const std::string folder = dir.File("run" + std::to_string(prefix.size())) + "/";
        std::filesystem::create_directory(folder);
        // The killed run: the set's temporary of the index, the builder's
        // spill file grown past its first blocks, and its unfinished index.
        const pid_t pid = fork();
        if (pid == 0) {
            Zorvik::BAM::TempFileProducer index{folder + prefix + ".bam.zqi"};
            Zorvik::BAM::ZqiBuilder builder{index.TempFilename(), -1, 1};
            for (int i = 0; i < 40000; ++i)
                builder.AddRow(Zorvik::BAM::internal::ZqiRowValues{});
            Zorvik::BAM::TempFileProducer unfinished{index.TempFilename()};
            raise(SIGKILL);
        }
        int raw = 0;
        waitpid(pid, &raw, 0);
        ASSERT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGKILL);
        const std::vector<std::string> left = FilesIn(folder);
        ASSERT_EQ(3u, left.size());

        const auto run = RunTavrin3({"refine", input, Small + "primers.fasta", folder + prefix + ".bam",
                                     "--log-level", "INFO"});
        ASSERT_EQ(0, run.status) << run.err;
        for (const auto& name : left)
            EXPECT_THAT(run.err, HasSubstr("Removed temporary file of an earlier, interrupted run: " +
                                           folder + name));
        const std::vector<std::string> outputs{".bam", ".bam.zqi", ".consensusreadset.xml",
                                               ".filter_summary.json", ".report.csv"};
        std::set<std::string> expected;
        for (const auto& output : outputs)
            expected.insert(prefix + output);
        const auto files = FilesIn(folder);
        EXPECT_EQ(expected, std::set<std::string>(files.begin(), files.end()));
    }
}

// A job system may start the tools with standard output and error closed.
// Whatever the tool opened first used to take their numbers: the signal
// pipe, which took the first log line for a signal and ended the run on
// it, or the temporary CSV, into which summarize wrote its log.
TEST(RunFailure, ToolsStartedWithClosedStandardStreamsRunToTheirEnd)
{
    TempDir dir;
    const std::string input = SmallBam(dir, "in", 40);
    ASSERT_EQ(0, RunTavrin3({"cluster", input, dir.File("t.bam")}).status);
    ASSERT_EQ(0, RunTavrin3({"summarize", dir.File("t.transcriptset.xml"), dir.File("t.csv")}).status);
    struct Case
    {
        std::string folder;  // in dir, holding the outputs
        std::vector<std::string> args;
        std::vector<int> closed;
        int status;
        std::vector<std::string> outputs;
    };
    const auto in = [&dir](const std::string& folder, const std::string& name) {
        return dir.File(folder + "/" + name);
    };
    const std::vector<std::string> clusterOutputs{"o.cluster", "o.fasta", "o.bam", "o.bam.zqi",
                                                  "o.transcriptset.xml"};
    const std::vector<Case> cases{
        {"cluster", {"cluster", input, in("cluster", "o.bam")}, {1, 2}, 0, clusterOutputs},
        {"all", {"cluster", input, in("all", "o.bam")}, {0, 1, 2}, 0, clusterOutputs},
        {"refine",
         {"refine", input, Small + "primers.fasta", in("refine", "o.bam")},
         {1, 2},
         0,
         {"o.bam", "o.bam.zqi", "o.consensusreadset.xml", "o.filter_summary.json",
          "o.report.csv"}},
        {"polish",
         {"polish", dir.File("t.transcriptset.xml"), Small + "subreads.subreadset.xml",
          in("polish", "p.bam"), "-j", "2"},
         {1, 2},
         0,
         {"p.bam", "p.bam.zqi", "p.transcriptset.xml", "p.cluster_report.csv", "p.hq.fasta.gz",
          "p.lq.fasta.gz", "p.hq.fastq.gz", "p.lq.fastq.gz"}},
        {"summarize", {"summarize", dir.File("t.transcriptset.xml"), in("summarize", "s.csv")},
         {1}, 0, {"s.csv"}},
        {"log", {"cluster", input, in("log", "o.bam"), "--log-file", in("log", "run.log")}, {2}, 0,
         clusterOutputs},
        {"missing", {"cluster", dir.File("missing.bam"), in("missing", "o.bam")}, {1, 2}, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        std::filesystem::create_directory(dir.File(c.folder));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--log-level", "INFO"});
        const auto run = RunTavrin3(args, {"", "", "", c.closed});
        EXPECT_EQ(c.status, run.status);
        std::set<std::string> expected{c.outputs.begin(), c.outputs.end()};
        if (c.folder == "log") {
            expected.insert("run.log");
            EXPECT_THAT(Bytes(in("log", "run.log")), HasSubstr("INFO"));
        }
        const auto files = FilesIn(dir.File(c.folder));
        EXPECT_EQ(expected, std::set<std::string>(files.begin(), files.end()));
    }
    EXPECT_EQ(Bytes(dir.File("t.csv")), Bytes(in("summarize", "s.csv")));
    EXPECT_EQ(Bytes(dir.File("t.fasta")), Bytes(in("cluster", "o.fasta")));
}

// A final name no file can have used to fail only when the finished
// outputs were moved into place, after all the work: the temporaries have
// short names of their own. Every final name, derived ones included, is
// now checked against its folder's limit before any input is read.
TEST(RunFailure, AnOutputNameTooLongForItsFolderIsRefusedBeforeAnyInputIsRead)
{
    TempDir dir;
    const std::string input = SmallBam(dir, "in", 40);
    ASSERT_EQ(0, RunTavrin3({"cluster", input, dir.File("t.bam")}).status);
    const std::string cut = BamWithItsLastRecordCut(dir, input, 50);
    const std::string transcripts = dir.File("t.transcriptset.xml");
    const std::string subreads = Small + "subreads.subreadset.xml";
    const std::string out = dir.File("out") + "/";
    // 255 bytes is the usual limit on a name.
    const std::string n240(240, 'n');
    const std::string dots = [] {
        std::string path;
        while (path.size() < 4100)
            path += "./";
        return path;
    }();
    struct Case
    {
        std::vector<std::string> args;
        std::string refused;  // the name the message gives, in the output folder
        std::string problem;
    };
    const std::string tooLong = "cannot be written: its name is ";
    const std::string pathTooLong = "cannot be written: its path is longer than the 4095 bytes";
    const std::vector<Case> cases{
        {{"polish", transcripts, subreads, out + n240 + ".bam"}, n240 + ".transcriptset.xml", tooLong},
        // The cut record would be found only after the run had begun.
        {{"refine", cut, Small + "primers.fasta", out + n240 + ".bam"},
         n240 + ".filter_summary.json", tooLong},
        {{"refine", input, Small + "primers.fasta", out + "o.bam", out + std::string(251, 'j') + ".json"},
         std::string(251, 'j') + ".json", tooLong},
        // The input does not exist: its check would come first.
        {{"cluster", dir.File("missing.bam"), out + n240 + ".bam"}, n240 + ".transcriptset.xml", tooLong},
        {{"cluster", input, out + std::string(245, 's') + ".bam", "--split-bam", "2"},
         std::string(245, 's') + ".0.transcriptset.xml", tooLong},
        {{"summarize", transcripts, out + std::string(252, 'c') + ".csv"},
         std::string(252, 'c') + ".csv", tooLong},
        {{"cluster", input, out + dots + "o.bam"}, dots + "o.cluster", pathTooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.refused.substr(c.refused.size() - 12));
        std::filesystem::create_directory(out);
        const auto run = RunTavrin3(c.args);
        EXPECT_EQ(1, run.status);
        const std::string message = run.out + run.err;
        EXPECT_THAT(message, HasSubstr("ERROR: Output file " + Zorvik::Utility::QuotedPath(out + c.refused) +
                                       " " + c.problem))
            << message.substr(0, 2000);
        for (const std::string other : {"corrupted BAM", "does not exist", "rename", "Read BAM"})
            EXPECT_THAT(message, Not(HasSubstr(other)));
        EXPECT_TRUE(FilesIn(out).empty());
        std::filesystem::remove_all(out);
    }
    // A name of exactly 255 bytes is written as any other.
    std::filesystem::create_directory(out);
    const std::string longest = std::string(251, 'c') + ".csv";
    const auto run = RunTavrin3({"summarize", transcripts, out + longest});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(std::vector<std::string>{longest}, FilesIn(out));
}

// How many split files a run writes is known only once it has its
// transcripts. The run used to check every split name it might write up
// front and so refused a name it never wrote; a split file's names are now
// checked when it is started. The 40 reads give 12 transcripts: 11 split
// files hold 2 of them each and take 6 files, 12 take one file each.
TEST(RunFailure, ASplitRunIsRefusedOnlyForTheSplitFilesItWrites)
{
    TempDir dir;
    const std::string input = SmallBam(dir, "in", 40);
    ASSERT_EQ(0, RunTavrin3({"cluster", input, dir.File("t.bam")}).status);
    ASSERT_EQ("12\n", CommandOutput("grep -c '>' " + dir.File("t.fasta")));
    // The names of split files 0 to 9 fit exactly; "<prefix>.10.transcriptset.xml"
    // is 256 bytes long.
    const std::string prefix(235, 'p');
    struct Case
    {
        std::string splits;
        int status;
        size_t files;
    };
    const std::vector<Case> cases{{"11", 0, 6}, {"12", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.splits);
        const std::string out = dir.File("split" + c.splits) + "/";
        std::filesystem::create_directory(out);
        const auto run = RunTavrin3({"cluster", input, out + prefix + ".bam", "--split-bam", c.splits});
        EXPECT_EQ(c.status, run.status) << run.err;
        std::set<std::string> expected;
        if (c.status == 0) {
            expected = {prefix + ".cluster", prefix + ".fasta"};
            for (size_t k = 0; k < c.files; ++k)
                for (const char* suffix : {".bam", ".bam.zqi", ".transcriptset.xml"})
                    expected.insert(prefix + "." + std::to_string(k) + suffix);
        } else {
            EXPECT_THAT(run.err, HasSubstr("ERROR: Output file " + out + prefix +
                                           ".10.transcriptset.xml cannot be written: its name is "
                                           "256 bytes long, but a name in its folder may have at "
                                           "most 255"));
        }
        const auto files = FilesIn(out);
        EXPECT_EQ(expected, std::set<std::string>(files.begin(), files.end()));
    }
}

// Every output is written under a temporary name whose path is longer than
// the final one (the index's temporaries have temporaries of their own). A
// final path that fit while its temporary's did not used to fail only when
// the temporary was created, in cluster after all the work. Now the
// temporaries are checked with the names, before any input is read: at the
// longest folder that works, the run writes everything; one byte more and
// it ends 1 with the name's message, nothing written.
TEST(RunFailure, AnOutputWhoseTemporaryPathIsTooLongIsRefusedBeforeAnyInputIsRead)
{
    TempDir dir;
    const std::string input = SmallBam(dir, "in", 40);
    ASSERT_EQ(0, RunTavrin3({"cluster", input, dir.File("t.bam")}).status);
    const std::string transcripts = dir.File("t.transcriptset.xml");
    // A new folder path of exactly `length` bytes.
    const auto folderOf = [&dir](const std::string& name, size_t length) {
        std::string path = dir.File(name);
        while (length - path.size() > 250)
            path += "/" + std::string(200, 'd');
        path += "/" + std::string(length - path.size() - 1, 'd');
        std::filesystem::create_directories(path);
        return path;
    };
    struct Case
    {
        std::string tool;
        std::vector<std::string> args;  // the output's name is added
        std::string output;
        size_t longestFolder;  // at which every temporary's path still fits
        size_t files;
        std::string refused;  // the output the message names one byte more
        size_t temporaryPath;  // and the length it gives
    };
    // Outputs with names of 18 bytes and more fall back to short hidden
    // temporaries of 38 bytes; shorter ones take the 21-byte suffix.
    const std::vector<Case> cases{
        {"cluster", {"cluster", input}, "n.bam", 4056, 5, "n.bam.zqi", 4096},
        {"refine", {"refine", input, Small + "primers.fasta"}, "n.bam", 4056, 5,
         "n.filter_summary.json", 4096},
        {"polish", {"polish", transcripts, Small + "subreads.subreadset.xml"}, "n.bam", 4056, 8,
         "n.bam.zqi", 4096},
        {"summarize", {"summarize", transcripts}, "n.csv", 4068, 1, "n.csv", 4108},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        for (const size_t length : {c.longestFolder, c.longestFolder + 1}) {
            const std::string folder = folderOf(c.tool + std::to_string(length), length);
            std::vector<std::string> args = c.args;
            args.push_back(folder + "/" + c.output);
            const auto run = RunTavrin3(args);
            // The folder's path would fill the report.
            std::string message = run.err;
            for (size_t at; (at = message.find(folder)) != std::string::npos;)
                message.replace(at, folder.size(), "FOLDER");
            size_t written = 0;
            for (const auto& entry : std::filesystem::directory_iterator{folder})
                written += entry.is_regular_file() ? 1 : 0;
            if (length == c.longestFolder) {
                EXPECT_EQ(0, run.status) << message;
                EXPECT_EQ(c.files, written);
                continue;
            }
            EXPECT_EQ(1, run.status);
            EXPECT_THAT(message, HasSubstr("ERROR: Output file FOLDER/" + c.refused +
                                           " cannot be written: the path of its temporary file "
                                           "would be " + std::to_string(c.temporaryPath) +
                                           " bytes long, longer than the 4095 bytes a path may have"));
            EXPECT_THAT(message, Not(HasSubstr("Read BAM")));
            EXPECT_EQ(0u, written);
        }
    }
}

// A TAB, CR or LF is legal in a file name, but would split the header line
// the command line goes into: the header writer refused it, in cluster and
// polish after the whole run. Each now stands as a space in the CL value,
// and the run writes a header that samtools reads.
TEST(RunFailure, AnArgumentWithLineBreakingCharactersRunsToItsEnd)
{
    TempDir dir;
    const std::string input = SmallBam(dir, "in", 40);
    ASSERT_EQ(0, RunTavrin3({"cluster", input, dir.File("t.bam")}).status);
    const std::string name = "o\tt\rr\nn";
    struct Case
    {
        std::vector<std::string> args;  // the output is added
        std::string program;
    };
    const std::vector<Case> cases{
        {{"refine", input, Small + "primers.fasta"}, "india"},
        {{"cluster", input}, "sierra"},
        {{"polish", dir.File("t.transcriptset.xml"), Small + "subreads.subreadset.xml"}, "tango"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const std::string out = dir.File(c.program) + "/";
        std::filesystem::create_directory(out);
        std::vector<std::string> args = c.args;
        args.push_back(out + name + ".bam");
        const auto run = RunTavrin3(args);
        ASSERT_EQ(0, run.status) << run.err;
        // The shell quotes the name for samtools.
        const std::string header =
            CommandOutput(Samtools + " view -H \"$(printf '" + out + "o\\tt\\rr\\nn.bam')\"");
        std::string expected = "CL:" + c.args[0];
        for (size_t i = 1; i < c.args.size(); ++i)
            expected += " " + c.args[i];
        expected += " " + out + "o t r n.bam";
        EXPECT_THAT(header, HasSubstr("@PG\tID:" + c.program)) << header;
        EXPECT_THAT(header, HasSubstr(expected)) << header;
    }
}

// A value read from an input file may hold control bytes: a read name, a
// filter value of a dataset, a value of a BAM header. Quoted as it stood,
// one holding a line break printed a line of its own, shaped like a log line;
// so did the path of a temporary file in the message of a failed write. Each
// is now quoted with its control bytes spelt out, so the message stays whole.
TEST(RunFailure, EveryValueReadFromAnInputHasItsControlBytesSpeltOut)
{
    using Zorvik::BAM::BamRecordImpl;
    using Zorvik::BAM::Tag;
    TempDir dir;
    const std::string input = SmallBam(dir, "in", 60);
    Zorvik::BAM::ZqiFile::CreateForBam(Zorvik::BAM::BamFile{input}, -1, 1);
    const std::string forged = ">|> 20260101 00:00:00.000 -|- FATAL -|- FORGED";
    const std::string out = dir.File("out") + "/";
    struct Case
    {
        std::string label;
        std::function<std::vector<std::string>()> args;  // made just before the run
        std::string spelt;
        long long fileSizeLimit = -1;
    };
    const auto named = [&](int count, const std::function<void(BamRecordImpl&)>& edit = {}) {
        return BamWithFirstRecordsEdited(dir, input, count, [&](BamRecordImpl& record) {
            record.Name("r\n" + forged);
            if (edit) edit(record);
        });
    };
    const std::vector<Case> cases{
        {"cluster: two reads of one name",
         [&] { return std::vector<std::string>{"cluster", named(2), out + "c.bam"}; },
         "Read name r\\n" + forged + " occurs more than once"},
        {"cluster: a read group that the header lacks",
         [&] {
             const std::string bam =
                 named(1, [&](BamRecordImpl& r) { r.EditTag("RG", Tag{"beef\n" + forged}); });
             return std::vector<std::string>{"cluster", bam, out + "c.bam"};
         },
         "Input record r\\n" + forged + " in "},
        {"refine: a record without primer lengths",
         [&] {
             const std::string bam = named(1, [](BamRecordImpl& r) { r.RemoveTag("bx"); });
             return std::vector<std::string>{"refine", bam, Small + "primers.fasta", out + "f.bam"};
         },
         "missing tag bx for record r\\n" + forged},
        {"summarize: a record without barcode counts",
         [&] { return std::vector<std::string>{"summarize", named(1), out + "s.csv"}; },
         "Missing tag ib for record r\\n" + forged},
        {"cluster: a filter value of the dataset",
         [&] {
             const std::string xml = FilteredDataSet(dir, input, "qname", "m/1&#10;" + forged);
             return std::vector<std::string>{"cluster", xml, out + "c.bam"};
         },
         "Value:    m/1\\n" + forged},
        {"cluster: a header value ending in CR",
         [&] {
             const std::string bam =
                 BamWithHeaderEdited(dir, input, "PM:VORTEL", "PM:VORTEL\r" + forged);
             return std::vector<std::string>{"cluster", bam, out + "c.bam"};
         },
         "VORTEL\\x0d" + forged},
        {"refine: a full disk",
         [&] {
             const std::string output = out + "f\n" + forged + ".bam";
             return std::vector<std::string>{"refine", SmallBam(dir, "twenty", 20),
                                             Small + "primers.fasta", output};
         },
         "f\\n" + forged, 8 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::create_directory(out);
        const auto run = RunTavrin3(c.args(), c.fileSizeLimit);
        EXPECT_EQ(1, run.status) << run.err;
        for (const std::string& stream : {run.out, run.err}) {
            EXPECT_EQ(std::string::npos, stream.find("\n" + forged)) << stream;
            EXPECT_NE(0u, stream.rfind(forged, 0)) << stream;
            EXPECT_EQ(std::string::npos, stream.find('\r')) << stream;
        }
        EXPECT_THAT(run.out + run.err, HasSubstr(c.spelt));
        std::filesystem::remove_all(out);
    }
}
