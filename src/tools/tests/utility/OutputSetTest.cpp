/*
 * Tests OutputSet, which keeps a run's outputs in temporary files and moves them all to their
 * final names only when Commit succeeds. An output set that is never committed leaves nothing
 * behind, and a failed Commit takes back any outputs it had already moved. Names are checked as
 * they are added: folders, special files, missing folders, input files and duplicates are refused,
 * with links resolved. BamWriterPostIndex can join a set so that the BAM file and its index are
 * published with the other outputs. PrepareTargets removes temporaries left by a killed run under
 * an output's name, but never a file that the run reads or keeps.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ErrorOf.h"
#include "BamWriterPostIndex.h"
#include "CommandOutput.h"
#include "FileSizeLimit.h"
#include "OutputSet.h"
#include "io/BamFile.h"
#include "io/BamReader.h"
#include "record/BamRecord.h"
#include "tests/RunTavrin3.h"
#include "utility/TemporaryFiles.h"

using testing::HasSubstr;
using Zorvik::Utility::OutputSet;
using Zorvik::tests::TempDir;

namespace {

const std::string SmallCcs = TAVRIN_SOURCE_DIR "/examples/small/ccs.bam";

// Lists the bare names of the entries in the test folder.
std::vector<std::string> Files(const TempDir& dir) { return Zorvik::tests::FilesIn(dir.File("")); }

}  // namespace

TEST(OutputSet, NothingAppearsBeforeCommitAndEverythingAfter)
{
    TempDir dir;
    // The count of temporary files is read first, so the test checks only the change this set
    // causes.
    const int registeredBefore = Zorvik::Utility::NumRegisteredTemporaryFiles();
    {
        OutputSet outputs;
        // AddText returns a stream that writes into the text output's temporary file.
        outputs.AddText(dir.File("a.csv")) << "a,b\n";
        // AddFile returns the temporary path; the caller writes it, then has to call Complete with
        // the final name.
        const std::string& temp = outputs.AddFile(dir.File("b.bin"));
        { std::ofstream{temp} << "bytes"; }
        outputs.Complete(dir.File("b.bin"));
        // Text looks up the stream of an output that was already added, so the second line follows
        // the first.
        outputs.Text(dir.File("a.csv")) << "1,2\n";
        EXPECT_FALSE(std::filesystem::exists(dir.File("a.csv")));
        EXPECT_FALSE(std::filesystem::exists(dir.File("b.bin")));
        // One registered temporary file per added output, until Commit moves them.
        EXPECT_EQ(registeredBefore + 2, Zorvik::Utility::NumRegisteredTemporaryFiles());
        outputs.Commit();
    }
    // After Commit the temporaries are moved into place and no longer registered.
    EXPECT_EQ("a,b\n1,2\n", TempDir::Read(dir.File("a.csv")));
    EXPECT_EQ("bytes", TempDir::Read(dir.File("b.bin")));
    EXPECT_EQ(2u, Files(dir).size());
    EXPECT_EQ(registeredBefore, Zorvik::Utility::NumRegisteredTemporaryFiles());
}

TEST(OutputSet, ASetThatIsNotCommittedLeavesNothing)
{
    TempDir dir;
    // A file from an earlier run under an output's name must survive a run that fails.
    dir.Write("a.csv", "an earlier run");
    const auto failingRun = [&dir]() {
        OutputSet outputs;
        outputs.AddText(dir.File("a.csv")) << "partial";
        outputs.AddFile(dir.File("b.bin"));
        throw std::runtime_error{"the run failed"};
    };
    EXPECT_THROW(failingRun(), std::runtime_error);
    // Only the earlier file remains: neither temporary file and no b.bin.
    EXPECT_EQ(std::vector<std::string>{"a.csv"}, Files(dir));
    EXPECT_EQ("an earlier run", TempDir::Read(dir.File("a.csv")));
}

TEST(OutputSet, UnfinishedOrUnwritableOutputsFailTheCommitAndLeaveNothing)
{
    TempDir dir;
    OutputSet unfinished;
    // A text output is complete as soon as it is added; a file output needs Complete.
    unfinished.AddText(dir.File("a.csv")) << "text";
    unfinished.AddFile(dir.File("b.bin"));
    // Commit refuses the whole set because b.bin was not completed, so a.csv is not published
    // either.
    EXPECT_EQ("Output file " + dir.File("b.bin") + " was not finished",
              ErrorOf([&]() { unfinished.Commit(); }));
    EXPECT_TRUE(Files(dir).empty());

    // A write beyond the file-size limit: the reason comes with the name.
    OutputSet tooLarge;
    std::ostream& text = tooLarge.AddText(dir.File("big.txt"));
    std::string error;
    {
        const FileSizeLimit limit{4096};
        text << std::string(100000, 'x');
        error = ErrorOf([&]() { tooLarge.Commit(); });
    }
    // The error names the output and adds the system's reason.
    EXPECT_EQ("Output file " + dir.File("big.txt") + " could not be written: File too large", error);
    EXPECT_TRUE(Files(dir).empty());
}

TEST(OutputSet, AFailedRenameTakesBackTheOutputsAlreadyInPlace)
{
    TempDir dir;
    OutputSet outputs;
    outputs.AddText(dir.File("first.txt")) << "1";
    outputs.AddText(dir.File("second.txt")) << "2";
    // Something takes the second name as a folder while the run works.
    std::filesystem::create_directories(dir.File("second.txt/inside"));
    EXPECT_THAT(ErrorOf([&]() { outputs.Commit(); }),
                HasSubstr("Output file " + dir.File("second.txt") + " could not be moved into place"));
    // Only the folder remains: first.txt was moved into place and then removed again.
    EXPECT_EQ(std::vector<std::string>{"second.txt"}, Files(dir));
}

TEST(OutputSet, BadNamesAreRefusedWhenAdded)
{
    TempDir dir;
    const std::string input = dir.Write("in.bam", "input");
    dir.Write("file", "");
    std::filesystem::create_directory(dir.File("folder"));
    std::filesystem::create_symlink(dir.File(""), dir.File("alias"));
    // The input list lets the set refuse any output name that resolves to an input.
    OutputSet outputs{{input}};
    // taken.txt is already an output, so reaching it under another name must fail.
    outputs.AddText(dir.File("taken.txt"));
    struct Case
    {
        std::string name;
        std::string problem;
    };
    // "alias" links to the test folder, so "alias/./in.bam" is the input and "alias/taken.txt" is
    // the name already added.
    const std::vector<Case> cases{
        {dir.File("folder"), "is a folder"},
        {"/dev/null", "is not a regular file"},
        {dir.File("missing/out.txt"), "cannot be written: its folder " + dir.File("missing") +
                                          " does not exist"},
        {dir.File("file/out.txt"), "cannot be written: " + dir.File("file") + " is not a folder"},
        {dir.File("in.bam"), "would replace the input file " + input},
        {dir.File("alias/./in.bam"), "would replace the input file " + input},
        {dir.File("alias/taken.txt"), "is written twice by this run"},
    };
    for (const auto& c : cases) {
        // AddText and CheckTarget give the same message for each name.
        EXPECT_EQ("Output file " + c.name + " " + c.problem,
                  ErrorOf([&]() { outputs.AddText(c.name); }));
        EXPECT_EQ("Output file " + c.name + " " + c.problem,
                  ErrorOf([&]() { outputs.CheckTarget(c.name); }));
    }
    // None of the refused names changed the input.
    EXPECT_EQ("input", TempDir::Read(input));
}

TEST(OutputSet, ALinkNamedAsOutputIsReplacedNotFollowed)
{
    TempDir dir;
    const std::string target = dir.Write("target", "keep");
    // The output name is a link to a file that is also an input.
    std::filesystem::create_symlink(target, dir.File("out.txt"));
    OutputSet outputs{{target}};
    outputs.AddText(dir.File("out.txt")) << "new";
    // Commit replaces the link itself, so the link's target keeps its contents.
    outputs.Commit();
    EXPECT_EQ("keep", TempDir::Read(target));
    EXPECT_FALSE(std::filesystem::is_symlink(dir.File("out.txt")));
    EXPECT_EQ("new", TempDir::Read(dir.File("out.txt")));
}

TEST(OutputSet, BamWriterPublishesTheFileAndItsIndexWithTheSet)
{
    TempDir dir;
    const std::string bam = dir.File("out.bam");
    const Zorvik::BAM::BamFile input{SmallCcs};
    {
        OutputSet outputs;
        // Given the set, the writer joins it and Close does not publish the file.
        Zorvik::BamWriterPostIndex writer{bam, input.Header(), outputs};
        Zorvik::BAM::BamReader reader{input};
        Zorvik::BAM::BamRecord record;
        for (int i = 0; i < 3 && reader.GetNext(record); ++i)
            writer.Write(record);
        writer.Close();
        EXPECT_FALSE(std::filesystem::exists(bam));
        // Commit publishes the BAM file and its index together.
        outputs.Commit();
    }
    EXPECT_TRUE(Zorvik::BAM::BamFile{bam}.HasZqiFile());
    // Two entries: out.bam and its ".zqi" index.
    EXPECT_EQ(2u, Files(dir).size());
    EXPECT_EQ("3\n", CommandOutput(std::string{SAMTOOLS_EXECUTABLE} + " view -c " + bam));

    // A run that fails after writing leaves neither file nor index.
    const auto failingRun = [&]() {
        OutputSet outputs;
        Zorvik::BamWriterPostIndex writer{dir.File("partial.bam"), input.Header(), outputs};
        throw std::runtime_error{"failure"};
    };
    EXPECT_THROW(failingRun(), std::runtime_error);
    // Still the same two files: the failing run published nothing.
    EXPECT_EQ(2u, Files(dir).size());
}

TEST(OutputSet, PrepareTargetsRemovesWhatAKilledRunLeftButNoInput)
{
    TempDir dir;
    const std::string input = dir.Write("in.bam", "input");
    std::filesystem::create_symlink(dir.File(""), dir.File("alias"));
    // The run reads these under other names: a hard link, and a path
    // through the link to the folder.
    std::filesystem::create_hard_link(input, dir.File("o.txt.bbbbbbbbbbbbbbbb.tmp"));
    dir.Write("o.txt.cccccccccccccccc.tmp", "second input");
    dir.Write("o.txt.aaaaaaaaaaaaaaaa.tmp", "partial");
    dir.Write("o.txt.0123.tmp", "not a temporary");
    // The second input is named through the link, so the set has to resolve the link to see it.
    OutputSet outputs{{input, dir.File("alias/o.txt.cccccccccccccccc.tmp")}};
    // A file the run was given but does not read.
    dir.Write("o.txt.dddddddddddddddd.tmp", "given");
    // A file the run keeps is protected like an input, even though it is named through the link.
    outputs.KeepFiles({dir.File("alias/o.txt.dddddddddddddddd.tmp")});

    // A name that cannot be an output stops it before anything is removed.
    std::filesystem::create_directory(dir.File("folder"));
    // "o.txt" is valid but "folder" is not, so the whole call fails.
    const std::vector<std::string> badNames{dir.File("o.txt"), dir.File("folder")};
    EXPECT_EQ("Output file " + dir.File("folder") + " is a folder",
              ErrorOf([&]() { outputs.PrepareTargets(badNames, "Runner"); }));
    // The stale temporary is still there: checks happen before anything is removed.
    EXPECT_TRUE(std::filesystem::exists(dir.File("o.txt.aaaaaaaaaaaaaaaa.tmp")));

    // Only the temporary with sixteen a's is removed: b is a hard link to the input, c is an
    // input, d is kept and "0123" is shaped differently from the others.
    outputs.PrepareTargets({dir.File("o.txt")}, "Runner");
    EXPECT_FALSE(std::filesystem::exists(dir.File("o.txt.aaaaaaaaaaaaaaaa.tmp")));
    EXPECT_EQ("input", TempDir::Read(dir.File("o.txt.bbbbbbbbbbbbbbbb.tmp")));
    EXPECT_EQ("second input", TempDir::Read(dir.File("o.txt.cccccccccccccccc.tmp")));
    EXPECT_EQ("given", TempDir::Read(dir.File("o.txt.dddddddddddddddd.tmp")));
    EXPECT_EQ("not a temporary", TempDir::Read(dir.File("o.txt.0123.tmp")));

    // Once added, a name is this run's own.
    outputs.AddText(dir.File("o.txt"));
    // A name already added to the set cannot be prepared again.
    EXPECT_EQ("Output file " + dir.File("o.txt") + " is written twice by this run",
              ErrorOf([&]() { outputs.PrepareTargets({dir.File("o.txt")}, "Runner"); }));
}
