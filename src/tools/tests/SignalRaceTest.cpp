// A signal that arrives while a run makes a file or moves its outputs into
// place. The run is held at that very moment (testing/racehold, preloaded
// into it) while the signal arrives, so each case meets its moment on every
// run: the run ends by the signal, leaves no temporary, and leaves the folder
// with either all of its outputs or those of an earlier run untouched.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/ExampleReads.h"
#include "tests/RunTavrin3.h"

using Zorvik::tests::FilesIn;
using Zorvik::tests::RunTavrin3;
using Zorvik::tests::SmallBam;
using Zorvik::tests::TempDir;

namespace {

const std::string& Small = Zorvik::tests::ExampleFolder;

// Runs tavrin3 with the race holder preloaded: at the moment `hold` names
// (see testing/racehold/RaceHold.c) the run sends itself `sig` and is held
// there. Returns the raw wait status.
int RunHeld(const std::vector<std::string>& args, const std::string& hold, int sig)
{
    const pid_t pid = Zorvik::tests::StartTavrin3(args, sig,
                                                  {{"LD_PRELOAD", RACE_HOLD_LIBRARY},
                                                   {"RACE_HOLD", hold},
                                                   {"RACE_HOLD_SIGNAL", std::to_string(sig)}});
    int raw = 0;
    waitpid(pid, &raw, 0);
    return raw;
}

bool EndedBy(int raw, int sig) { return WIFSIGNALED(raw) && WTERMSIG(raw) == sig; }

// The name and content of every file in a folder.
std::map<std::string, std::string> Contents(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const std::string& name : FilesIn(folder))
        files[name] = TempDir::Read(folder + "/" + name);
    return files;
}

struct Tool
{
    std::string name;
    std::vector<std::string> args;  // "o.bam" stands for the output in the case's folder
};

std::vector<std::string> WithOutput(const Tool& tool, const std::string& folder)
{
    std::vector<std::string> args;
    for (const std::string& arg : tool.args)
        args.push_back(arg == "o.bam" ? folder + "/o.bam" : arg);
    return args;
}

// cluster, polish and refine on small inputs, each writing "o.bam" and the
// files that go with it.
std::map<std::string, Tool> Tools(const TempDir& dir)
{
    const std::string reads = SmallBam(dir, "in", 60);
    const std::string transcripts = dir.File("t.bam");
    EXPECT_EQ(0, RunTavrin3({"cluster", reads, transcripts, "-j", "1"}).status);
    return {{"cluster", {"cluster", {"cluster", reads, "o.bam", "-j", "1"}}},
            {"polish",
             {"polish",
              {"polish", dir.File("t.transcriptset.xml"), Small + "subreads.subreadset.xml",
               "o.bam", "-j", "1"}}},
            {"refine", {"refine", {"refine", reads, Small + "primers.fasta", "o.bam"}}}};
}

}  // namespace

// The moments at which a file is made: a temporary created but not yet
// registered for removal (the first output's, a later one's, the index
// builder's last), and a registered temporary made again by name after the
// clean-up may have removed it (the BAM writer opening its file, the index
// builder moving the finished index onto the output's temporary).
TEST(SignalRace, ASignalWhileAFileIsMadeLeavesNothing)
{
    TempDir dir;
    const auto tools = Tools(dir);
    struct Case
    {
        std::string tool;
        std::string hold;
        int sig;
    };
    const std::vector<Case> cases{
        {"cluster", "create:1", SIGTERM}, {"cluster", "create:3", SIGINT},
        {"cluster", "create:7", SIGHUP},  {"cluster", "remake:1", SIGTERM},
        {"cluster", "remake:2", SIGQUIT}, {"polish", "create:4", SIGTERM},
        {"polish", "remake:1", SIGUSR1},  {"polish", "remake:2", SIGTERM},
        {"refine", "create:1", SIGPIPE},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool + " " + c.hold + " " + std::to_string(c.sig));
        const std::string out = dir.File("out" + std::to_string(++n));
        std::filesystem::create_directory(out);
        const int raw = RunHeld(WithOutput(tools.at(c.tool), out), c.hold, c.sig);
        EXPECT_TRUE(EndedBy(raw, c.sig)) << raw;
        EXPECT_TRUE(FilesIn(out).empty()) << FilesIn(out).front();
    }
}

// A run writing over the outputs of an earlier one. A signal while it moves
// its outputs into place lets the moves finish: the folder holds all of the
// new outputs. A signal before that leaves the earlier outputs as they were.
TEST(SignalRace, ASignalWhileARerunPublishesLeavesOneRunsWholeSet)
{
    TempDir dir;
    const auto tools = Tools(dir);
    for (const std::string tool : {"cluster", "polish", "refine"}) {
        SCOPED_TRACE(tool);
        const std::string out = dir.File(tool);
        std::filesystem::create_directory(out);
        const std::vector<std::string> args = WithOutput(tools.at(tool), out);
        ASSERT_EQ(0, RunTavrin3(args).status);
        const auto earlier = Contents(out);
        const std::string xml = earlier.count("o.transcriptset.xml") ? "o.transcriptset.xml"
                                                                     : "o.consensusreadset.xml";
        ASSERT_EQ(1u, earlier.count(xml));

        // The first output has moved into place when the signal arrives.
        EXPECT_TRUE(EndedBy(RunHeld(args, "publish:1", SIGTERM), SIGTERM));
        const auto published = Contents(out);
        std::set<std::string> names, earlierNames;
        for (const auto& file : published)
            names.insert(file.first);
        for (const auto& file : earlier)
            earlierNames.insert(file.first);
        EXPECT_EQ(earlierNames, names);
        // The dataset of a run has an id of its own: this one is the new run's.
        EXPECT_NE(earlier.at(xml), published.count(xml) ? published.at(xml) : earlier.at(xml));

        // A signal while the new run makes its first temporary.
        EXPECT_TRUE(EndedBy(RunHeld(args, "create:1", SIGTERM), SIGTERM));
        EXPECT_EQ(published, Contents(out));
    }
}
