/*
 * End-to-end tests that run the generator executable into temporary folders and check its files
 * with samtools, xmllint, the BAM layer and the written manifest. Each test gets its own folder,
 * named from the process id and the test name and removed before and after the test. Generate runs
 * the executable with options and an output path. The tests cover byte-identical reruns, valid BAM
 * and XML, the tags refine and polish need, tiny and subread-free runs, argument errors, flat peak
 * memory and agreement with the committed example.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BamOutputs.h"
#include "header/BamHeader.h"
#include "io/BamFile.h"

namespace fs = std::filesystem;

namespace {

struct CommandResult
{
    int ExitCode = -1;
    std::string Output;
};

// Appends 2>&1 so stderr lands in Output for failure messages. ExitCode stays -1 if popen fails or
// the child does not exit normally.
CommandResult RunCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    // Reads to EOF before pclose, so the child never blocks on a full pipe.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.Output.append(buffer, n);
    const int status = pclose(pipe);
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string Slurp(const fs::path& path)
{
    std::ifstream in{path, std::ios::binary};
    return std::string{std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
}

class SimDataOutput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and test name keep parallel test processes, and the tests within one
        // process, apart.
        root_ = fs::temp_directory_path() /
                ("simdata_test_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removed first in case an earlier crashed run left files behind.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Runs the generator into root/<name> and returns that folder.
    fs::path Generate(const std::string& name, const std::string& options)
    {
        const fs::path out = root_ / name;
        const CommandResult r = RunCommand(std::string{SIMDATA_EXECUTABLE} + " " + options + " " + out.string());
        // EXPECT rather than ASSERT: a failed run is reported with its output and the test goes
        // on.
        EXPECT_EQ(r.ExitCode, 0) << r.Output;
        return out;
    }

    fs::path root_;
};

// Fixed seed with two threads: 25 molecules over 2 samples.
const char* const kSmall = "--seed 11 --genes 4 --isoforms 3 --molecules 25 --samples 2 --threads 2";

// Every file a run with subreads writes. The first test also requires the folder to hold nothing
// else.
const std::vector<std::string> kAllFiles = {
    "transcripts.fasta", "molecules.tsv", "primers.fasta",          "ccs.bam",
    "ccs.bam.zqi",       "subreads.bam",  "subreads.bam.zqi",       "ccs.consensusreadset.xml",
    "subreads.subreadset.xml", "manifest.json"};

}  // namespace

TEST_F(SimDataOutput, SameSeedGivesIdenticalFilesOtherSeedDoesNot)
{
    const fs::path a = Generate("a", kSmall);
    const fs::path b = Generate("b", kSmall);
    // Differs in seed, so reads and truth must differ.
    const fs::path c = Generate("c", "--seed 12 --genes 4 --isoforms 3 --molecules 25 --samples 2");
    for (const auto& name : kAllFiles) {
        ASSERT_TRUE(fs::exists(a / name)) << name;
        EXPECT_EQ(Slurp(a / name), Slurp(b / name)) << name;
    }
    EXPECT_NE(Slurp(a / "ccs.bam"), Slurp(c / "ccs.bam"));
    EXPECT_NE(Slurp(a / "transcripts.fasta"), Slurp(c / "transcripts.fasta"));
    // Nothing else is left behind (no temporary or spill files).
    size_t count = 0;
    // Counts every folder entry, so any stray file fails the count.
    for (const auto& entry : fs::directory_iterator{a}) {
        (void)entry;
        ++count;
    }
    EXPECT_EQ(count, kAllFiles.size());
}

TEST_F(SimDataOutput, SamtoolsAndXmllintAcceptEveryFile)
{
    const fs::path out = Generate("run", kSmall);
    const nlohmann::json manifest = nlohmann::json::parse(Slurp(out / "manifest.json"));
    const std::string samtools = SAMTOOLS_EXECUTABLE;

    for (const char* bam : {"ccs.bam", "subreads.bam"}) {
        // -u accepts headers with no reference sequences, as unaligned files have. -vvv prints why
        // a file fails.
        const CommandResult check = RunCommand(samtools + " quickcheck -u -vvv " + (out / bam).string());
        EXPECT_EQ(check.ExitCode, 0) << bam << ": " << check.Output;
    }
    const CommandResult ccsCount = RunCommand(samtools + " view -c " + (out / "ccs.bam").string());
    // view -c prints the record count, which must match the manifest.
    EXPECT_EQ(std::stoll(ccsCount.Output), manifest["counts"]["ccs_reads"].get<int64_t>());
    EXPECT_EQ(manifest["counts"]["ccs_reads"].get<int64_t>(), 25);
    const CommandResult subCount = RunCommand(samtools + " view -c " + (out / "subreads.bam").string());
    EXPECT_EQ(std::stoll(subCount.Output), manifest["counts"]["subreads"].get<int64_t>());
    // More than two subreads per molecule on average.
    EXPECT_GT(manifest["counts"]["subreads"].get<int64_t>(), 25 * 2);

    // The version that benchmark caches are keyed on, and the model that drew
    // the subreads.
    const CommandResult version = RunCommand(std::string{SIMDATA_EXECUTABLE} + " --version");
    EXPECT_EQ(version.ExitCode, 0);
    // --version prints the program name and the same version the manifest records.
    EXPECT_EQ(version.Output, "tavrin3-simdata " + manifest["version"].get<std::string>() + "\n");
    EXPECT_EQ(manifest["chemistry"]["subread_model"], "T/Q7-D7/5.0::PwSnr::Compiled");

    for (const char* xml : {"ccs.consensusreadset.xml", "subreads.subreadset.xml"}) {
        const CommandResult lint =
            RunCommand(std::string{XMLLINT_EXECUTABLE} + " --noout " + (out / xml).string());
        EXPECT_EQ(lint.ExitCode, 0) << xml << ": " << lint.Output;
    }
    const std::string subreadXml = Slurp(out / "subreads.subreadset.xml");
    // ResourceId values are bare file names, relative to the XML's folder.
    EXPECT_NE(subreadXml.find("ResourceId=\"subreads.bam\""), std::string::npos) << subreadXml;
    EXPECT_NE(subreadXml.find("ResourceId=\"subreads.bam.zqi\""), std::string::npos) << subreadXml;
    EXPECT_NE(subreadXml.find("Zorvik.SubreadFile.SubreadBamFile"), std::string::npos);
    const std::string ccsXml = Slurp(out / "ccs.consensusreadset.xml");
    EXPECT_NE(ccsXml.find("Zorvik.ConsensusReadFile.ConsensusReadBamFile"), std::string::npos);
}

TEST_F(SimDataOutput, RecordsCarryTheTagsRefineAndPolishRead)
{
    const fs::path out = Generate("run", kSmall);
    const std::string samtools = SAMTOOLS_EXECUTABLE;

    const CommandResult ccsHeader = RunCommand(samtools + " view -H " + (out / "ccs.bam").string());
    EXPECT_NE(ccsHeader.Output.find("READTYPE=CCS"), std::string::npos) << ccsHeader.Output;
    // PU carries the movie name. movie_2026a is the default, since kSmall sets no movie.
    EXPECT_NE(ccsHeader.Output.find("PU:movie_2026a"), std::string::npos) << ccsHeader.Output;

    // Only the first record is checked, because head keeps just one line.
    const CommandResult ccs = RunCommand(samtools + " view " + (out / "ccs.bam").string() + " | head -n 1");
    std::istringstream fields{ccs.Output};
    std::string name;
    fields >> name;
    EXPECT_EQ(name.substr(name.size() - 4), "/ccs");
    // The tab prefix anchors each match to a whole tag. bx is checked with its values, and bc only
    // with its forward barcode 0.
    for (const char* tag : {"\tbx:B:i,30,26", "\tbc:B:S,0,", "\tbq:i:", "\tnp:i:", "\trq:f:", "\tzm:i:", "\tRG:Z:"})
        EXPECT_NE(ccs.Output.find(tag), std::string::npos) << tag << " in " << ccs.Output;

    const CommandResult subHeader = RunCommand(samtools + " view -H " + (out / "subreads.bam").string());
    // The keys show the read type, the codecs and the Instrument kits. The basecaller version is
    // matched only on its major.minor prefix.
    for (const char* key : {"READTYPE=SUBREAD", "Ipd:CodecV1=ip", "PulseWidth:CodecV1=pw",
                            "BINDINGKIT=736-518-500", "SEQUENCINGKIT=736-664-300", "BASECALLERVERSION=5.0"})
        EXPECT_NE(subHeader.Output.find(key), std::string::npos) << key << " in " << subHeader.Output;

    const CommandResult sub = RunCommand(samtools + " view " + (out / "subreads.bam").string() + " | head -n 1");
    // Array tags are checked by element type: ip and pw are unsigned 8-bit and sn is float. np is
    // always 1 for subreads.
    for (const char* tag : {"\tcx:i:", "\tip:B:C,", "\tpw:B:C,", "\tsn:B:f,", "\tqs:i:", "\tqe:i:", "\tzm:i:",
                            "\tnp:i:1", "\tRG:Z:"})
        EXPECT_NE(sub.Output.find(tag), std::string::npos) << tag << " in " << sub.Output;

    // The read group names a chemistry of the built-in table, and the index
    // sits where the BAM layer looks for it.
    const Zorvik::BAM::BamFile subreads{(out / "subreads.bam").string()};
    EXPECT_TRUE(subreads.HasZqiFile());
    const auto groups = subreads.Header().ReadGroupList();
    ASSERT_EQ(groups.size(), 1u);
    // The kits in the header must resolve through the BAM layer's table to this chemistry name.
    EXPECT_EQ(groups.front().SequencingChemistry(), "T/Q7-D7/5.0");
    EXPECT_EQ(groups.front().MovieName(), "movie_2026a");
}

TEST_F(SimDataOutput, FewMoleculesAndNoSubreadsWork)
{
    // A run of one gene, one isoform and two molecules must still give a valid subread BAM.
    const fs::path tiny = Generate("tiny", "--genes 1 --isoforms 1 --molecules 2");
    EXPECT_EQ(RunCommand(std::string{SAMTOOLS_EXECUTABLE} + " quickcheck -u " + (tiny / "subreads.bam").string()).ExitCode, 0);

    Generate("ccs_only", "--molecules 5");
    ASSERT_TRUE(fs::exists(root_ / "ccs_only" / "subreads.bam"));
    // Run again into the same folder without subreads: no stale subread files stay.
    const fs::path ccsOnly = Generate("ccs_only", "--molecules 5 --max-subreads 0");
    EXPECT_TRUE(fs::exists(ccsOnly / "ccs.bam"));
    EXPECT_TRUE(fs::exists(ccsOnly / "ccs.bam.zqi"));
    EXPECT_FALSE(fs::exists(ccsOnly / "subreads.bam"));
    EXPECT_FALSE(fs::exists(ccsOnly / "subreads.subreadset.xml"));

    const fs::path capped = Generate("capped", "--molecules 20 --max-subreads 17");
    const CommandResult count =
        RunCommand(std::string{SAMTOOLS_EXECUTABLE} + " view -c " + (capped / "subreads.bam").string());
    // The cap applies to the total, so 20 molecules yield exactly 17 subreads.
    EXPECT_EQ(std::stoll(count.Output), 17);
}

TEST_F(SimDataOutput, RefusesBadArguments)
{
    const std::string exe = SIMDATA_EXECUTABLE;
    const struct
    {
        const char* Args;
        const char* Message;
    } cases[] = {
        {"", "exactly one output folder"},
        {"--molecules ten out", "needs an integer"},
        {"--isoforms 0 out", "isoforms per gene"},
        {"--polyt-fraction 2 out", "fraction"},
        {"--frobnicate 1 out", "unknown option"},
    };
    for (const auto& c : cases) {
        // Run from root_ so that the relative folder out lands inside the test folder.
        const CommandResult r = RunCommand("cd " + root_.string() + " && " + exe + " " + c.Args);
        // Usage errors exit with 2, and the message must name the problem.
        EXPECT_EQ(r.ExitCode, 2) << c.Args;
        EXPECT_NE(r.Output.find(c.Message), std::string::npos) << c.Args << ": " << r.Output;
    }
}

// Reads are streamed: ten times the molecules must not take noticeably more
// memory. (RUSAGE_CHILDREN reports the largest child so far, so the small run
// goes first.)
TEST_F(SimDataOutput, MemoryStaysFlatAsTheRunGrows)
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine, so peak memory grows
    // with the number of allocations there whatever the program holds.
    GTEST_SKIP() << "peak memory is not meaningful under AddressSanitizer";
#endif
    Generate("small", "--molecules 300 --max-subreads 0 --threads 1");
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    // On Linux ru_maxrss is in kilobytes, so the allowance below is 16 MiB.
    const long small = usage.ru_maxrss;
    Generate("large", "--molecules 6000 --max-subreads 0 --threads 1");
    getrusage(RUSAGE_CHILDREN, &usage);
    const long large = usage.ru_maxrss;
    // Twenty times the molecules may add at most that allowance to peak memory.
    EXPECT_LT(large, small + 16 * 1024) << "small run " << small << " KiB, large run " << large << " KiB";
}

// The committed example must be what the generator makes from the command
// its manifest records: same truth, same reads. (The BAM and index bytes are
// left to the BAM layer; the records are compared through samtools.)
TEST_F(SimDataOutput, GeneratorStillMakesTheCommittedExample)
{
    const fs::path example = fs::path{TAVRIN_SOURCE_DIR} / "examples" / "small";
    const nlohmann::json committed = nlohmann::json::parse(Slurp(example / "manifest.json"));
    std::string command = committed["command"].get<std::string>();
    const std::string program = "tavrin3-simdata";
    // The recorded command starts with the program name. The rest is passed as options, and
    // Generate appends the output folder, since the manifest records none.
    ASSERT_EQ(command.compare(0, program.size(), program), 0) << command;
    const fs::path out = Generate("example", command.substr(program.size()));

    for (const char* name : {"transcripts.fasta", "molecules.tsv", "primers.fasta"})
        EXPECT_EQ(Slurp(out / name), Slurp(example / name)) << name;
    const nlohmann::json made = nlohmann::json::parse(Slurp(out / "manifest.json"));
    EXPECT_EQ(made["command"], committed["command"]);
    // The counts are compared as one object, so any changed count fails.
    EXPECT_EQ(made["counts"], committed["counts"]);
    const std::string samtools = SAMTOOLS_EXECUTABLE;
    for (const char* bam : {"ccs.bam", "subreads.bam"}) {
        const CommandResult mine = RunCommand(samtools + " view " + (out / bam).string());
        const CommandResult theirs = RunCommand(samtools + " view " + (example / bam).string());
        EXPECT_EQ(mine.ExitCode, 0);
        // Compared with EXPECT_TRUE so that the possibly long record text stays out of the failure
        // message.
        EXPECT_TRUE(mine.Output == theirs.Output) << bam << " records differ from the committed example";
    }

    uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator{example})
        bytes += entry.file_size();
    // Adds the size of every entry in the example folder, which must stay under 5 MiB.
    EXPECT_LT(bytes, 5u * 1024 * 1024) << "the example should stay small";
}
