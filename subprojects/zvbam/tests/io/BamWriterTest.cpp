/*
 * Tests how BamWriter publishes its output. Records go to a temporary file in the target's folder,
 * which is renamed to the target on Close, or in the destructor when no exception is unwinding
 * through it. Failed writes, a failed rename, full devices and size limits must throw and leave no
 * partial file, and an existing target stays untouched. The tests also cover header and reference
 * checks made before anything is written, bin fields computed or kept, virtual offsets of written
 * records, quoting of paths in error messages, and writing to standard output through "-".
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <htslib/sam.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Commands.h"
#include "FileSizeLimit.h"
#include "TempDir.h"
#include "header/BamHeader.h"
#include "io/BamFile.h"
#include "io/BamReader.h"
#include "io/BamWriter.h"
#include "record/BamRecord.h"
#include "record/BamRecordImpl.h"
#include "record/Cigar.h"
#include "utility/TemporaryFiles.h"

using namespace Zorvik::BAM;

namespace {

// The header has a single sequence, so reference id 0 is the only valid mapped target in these
// tests.
BamHeader TestHeader()
{
    return BamHeader::ParseSamText(
        "@HD\tVN:1.6\tSO:unknown\tzq:3.0.5\n@SQ\tSN:chr1\tLN:1000000\n"
        "@RG\tID:rg\tDS:READTYPE=CCS\tPU:movie\n@PG\tID:test\tPN:test\n");
}

// Returns the names in folder in sorted order, so the temporary file and the published file can be
// checked by comparing lists.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator{folder}) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Qualities are all 'I' and as many as the bases, which gives the IIII seen in samtools output.
BamRecord UnmappedRecord(const std::string& name, const std::string& bases)
{
    BamRecordImpl impl;
    impl.Name(name);
    impl.SetSequenceAndQualities(bases, std::string(bases.size(), 'I'));
    return BamRecord{std::move(impl)};
}

// Adds up the lengths of the CIGAR operations that consume the query, so the sequence is exactly
// as long as the CIGAR needs, for example 5S10=2I8X3D10=5S gives 40 bases.
BamRecord MappedRecord(const int32_t pos, const std::string& cigar)
{
    BamRecordImpl impl;
    impl.Name("mapped");
    const Cigar ops = Cigar::FromStdString(cigar);
    size_t length = 0;
    for (const auto& op : ops) {
        if (CigarOperation::ConsumesQuery(op.Type())) length += op.Length();
    }
    impl.SetSequenceAndQualities(std::string(length, 'A'));
    impl.CigarData(ops);
    impl.ReferenceId(0).Position(pos).SetMapped(true);
    return BamRecord{std::move(impl)};
}

// random() % 4 only ever picks from the four letters and never reaches the array's terminating
// null.
std::string RandomBases(std::mt19937& random, const size_t length)
{
    static const char bases[] = "ACGT";
    std::string text(length, 'A');
    for (auto& c : text) c = bases[random() % 4];
    return text;
}

}  // namespace

TEST(BamWriterTest, TemporaryFileUntilClose)
{
    TempDir dir;
    const std::string target = dir.File("out.bam");
    {
        BamWriter writer{target, TestHeader()};
        writer.Write(UnmappedRecord("r1", "ACGT"));
        const auto during = FilesIn(dir.Path());
        ASSERT_EQ(1u, during.size());
        // While writing, the only file is a temporary named out.bam. followed by a suffix and
        // ending in .tmp.
        EXPECT_EQ(0u, during[0].rfind("out.bam.", 0));
        EXPECT_EQ(".tmp", during[0].substr(during[0].size() - 4));
        writer.Close();
        EXPECT_EQ((std::vector<std::string>{"out.bam"}), FilesIn(dir.Path()));
        writer.Close();  // a second close does nothing
    }
    EXPECT_EQ((std::vector<std::string>{"out.bam"}), FilesIn(dir.Path()));
    EXPECT_EQ(0, RunCommand(Samtools() + " quickcheck " + Quote(target)).status);
    EXPECT_TRUE(BamFile{target}.HasEofBlock());

    // the finished file has the permissions of any new file
    const mode_t mask = umask(022);
    umask(mask);
    struct stat info;
    ASSERT_EQ(0, stat(target.c_str(), &info));
    EXPECT_EQ(0666 & ~mask, info.st_mode & 0777);
}

TEST(BamWriterTest, TemporaryFileIsRemovedShouldTheProcessEndOnASignal)
{
    // The crash handlers and exit() remove every registered temporary file.
    TempDir dir;
    const int before = Zorvik::Utility::NumRegisteredTemporaryFiles();
    {
        BamWriter writer{dir.File("out.bam"), TestHeader()};
        // Each open writer registers exactly one temporary file and unregisters it when it ends,
        // whether Close fails or succeeds.
        EXPECT_EQ(before + 1, Zorvik::Utility::NumRegisteredTemporaryFiles());
        writer.Write(UnmappedRecord("r1", "ACGT"));
        Zorvik::Utility::RemoveRegisteredTemporaryFiles();
        EXPECT_TRUE(FilesIn(dir.Path()).empty());
        // The temporary file was removed behind the writer's back, so Close cannot publish and
        // throws.
        EXPECT_THROW(writer.Close(), std::runtime_error);
    }
    EXPECT_EQ(before, Zorvik::Utility::NumRegisteredTemporaryFiles());
    {
        BamWriter writer{dir.File("out.bam"), TestHeader()};
        writer.Close();
    }
    EXPECT_EQ(before, Zorvik::Utility::NumRegisteredTemporaryFiles());
}

TEST(BamWriterTest, TargetNamesNearTheLengthLimit)
{
    TempDir dir;
    // 250 characters: a valid name, though too long to carry a suffix
    const std::string target = dir.File(std::string(246, 'n') + ".bam");
    {
        BamWriter writer{target, TestHeader(), -1, 1};
        writer.Write(UnmappedRecord("r1", "ACGT"));
        const auto during = FilesIn(dir.Path());
        ASSERT_EQ(1u, during.size());
        EXPECT_EQ('.', during[0][0]);  // the temporary file sits in the same folder
        writer.Close();
    }
    EXPECT_EQ((std::vector<std::string>{std::string(246, 'n') + ".bam"}), FilesIn(dir.Path()));
    EXPECT_EQ("1\n", RunCommand(Samtools() + " view -c " + Quote(target)).output);

    // a failed write leaves no temporary file behind either
    try {
        BamWriter writer{target + "2", TestHeader(), -1, 1};
        throw std::runtime_error{"processing failed"};
    } catch (const std::runtime_error&) {
    }
    // Only the finished file from the first write remains, and no temporary file from the writer
    // that was abandoned.
    EXPECT_EQ(1u, FilesIn(dir.Path()).size());
}

TEST(BamWriterTest, DestructorPublishesWhenNobodyClosed)
{
    TempDir dir;
    const std::string target = dir.File("out.bam");
    {
        BamWriter writer{target, TestHeader(), 6, 2};
        writer.Write(UnmappedRecord("r1", "ACGT"));
    }
    EXPECT_EQ((std::vector<std::string>{"out.bam"}), FilesIn(dir.Path()));
    // The destructor published the file in full: one unmapped record with flag 4 and mapping
    // quality 255.
    EXPECT_EQ("r1\t4\t*\t0\t255\t*\t*\t0\t0\tACGT\tIIII\n",
              RunCommand(Samtools() + " view " + Quote(target)).output);
}

TEST(BamWriterTest, ExceptionMidWriteLeavesNoFile)
{
    TempDir dir;
    const std::string target = dir.File("out.bam");
    try {
        BamWriter writer{target, TestHeader()};
        writer.Write(UnmappedRecord("r1", "ACGT"));
        throw std::runtime_error{"processing failed"};
    } catch (const std::runtime_error&) {
    }
    // A writer destroyed while an exception unwinds through it discards its temporary file and
    // publishes nothing.
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

TEST(BamWriterTest, HandledExceptionsDoNotStopPublishing)
{
    TempDir dir;
    // made and destroyed inside a catch handler: nothing unwinds through it
    try {
        throw std::runtime_error{"handled"};
    } catch (const std::runtime_error&) {
        BamWriter writer{dir.File("in_handler.bam"), TestHeader(), -1, 1};
        writer.Write(UnmappedRecord("r1", "ACGT"));
    }
    // an exception thrown and caught while the writer lives
    {
        BamWriter writer{dir.File("caught_inside.bam"), TestHeader(), -1, 1};
        try {
            throw std::runtime_error{"handled"};
        } catch (const std::runtime_error&) {
        }
        writer.Write(UnmappedRecord("r1", "ACGT"));
    }
    // Both writers are destroyed normally, so both files are published. Publishing depends on
    // whether the writer's own destructor runs during unwinding, not on some exception merely
    // being active.
    EXPECT_EQ((std::vector<std::string>{"caught_inside.bam", "in_handler.bam"}),
              FilesIn(dir.Path()));
    for (const auto& name : {"caught_inside.bam", "in_handler.bam"}) {
        EXPECT_EQ("1\n", RunCommand(Samtools() + " view -c " + Quote(dir.File(name))).output);
    }
}

TEST(BamWriterTest, ExistingTargetIsKeptWhenWritingFails)
{
    TempDir dir;
    const std::string target = dir.Write("out.bam", "previous content");
    try {
        BamWriter writer{target, TestHeader()};
        throw std::runtime_error{"processing failed"};
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ((std::vector<std::string>{"out.bam"}), FilesIn(dir.Path()));
    // 16 is the length of "previous content", so the old file is still there, unchanged.
    EXPECT_EQ(16u, std::filesystem::file_size(target));
}

TEST(BamWriterTest, FullDiskReachesTheCallerAndLeavesNoFile)
{
    for (const size_t threads : {size_t{1}, size_t{4}}) {
        TempDir dir;
        const std::string target = dir.File("out.bam");
        std::mt19937 random{42};
        bool failed = false;
        {
            // The file size limit is set to 64 KiB for this scope. 2000 uncompressed records of
            // 200 random bases are far more, so the write has to fail.
            FileSizeLimit limit{64 * 1024};
            try {
                BamWriter writer{target, TestHeader(), 0, threads};
                for (int i = 0; i < 2000; ++i) {
                    writer.Write(UnmappedRecord("r" + std::to_string(i), RandomBases(random, 200)));
                }
                writer.Close();
            } catch (const std::runtime_error& e) {
                failed = true;
                // The failure may come from Write or from Close, but it must reach the caller as a
                // runtime_error mentioning "could not write", with one thread and with four.
                EXPECT_NE(std::string::npos, std::string{e.what()}.find("could not write"))
                    << e.what();
            }
        }
        EXPECT_TRUE(failed) << threads;
        EXPECT_TRUE(FilesIn(dir.Path()).empty()) << threads;
    }
}

TEST(BamWriterTest, CloseAfterAFailedWriteThrows)
{
    TempDir dir;
    const std::string target = dir.File("out.bam");
    std::mt19937 random{7};
    {
        FileSizeLimit limit{32 * 1024};
        BamWriter writer{target, TestHeader(), 0, 1};
        bool writeFailed = false;
        // The loop stops at the first failed Write, so Close below meets a writer whose earlier
        // write has failed.
        for (int i = 0; i < 2000 && !writeFailed; ++i) {
            try {
                writer.Write(UnmappedRecord("r", RandomBases(random, 200)));
            } catch (const std::runtime_error&) {
                writeFailed = true;
            }
        }
        ASSERT_TRUE(writeFailed);
        EXPECT_THROW(writer.Close(), std::runtime_error);
        // The failed state stays, so a second Close also throws and never publishes.
        EXPECT_THROW(writer.Close(), std::runtime_error);  // still not a success
    }
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

TEST(BamWriterTest, FailedRenameThrowsAndCleansUp)
{
    TempDir dir;
    const std::string target = dir.File("taken");
    BamWriter writer{target, TestHeader(), -1, 1};
    writer.Write(UnmappedRecord("r1", "ACGT"));
    // the name is taken by a folder while the writer works: no rename then
    std::filesystem::create_directory(target);
    std::filesystem::create_directory(target + "/inside");
    // With a non-empty folder at the target name the rename cannot happen. Close throws, the
    // temporary file is removed, and the folder and its contents are left as they were.
    EXPECT_THROW(writer.Close(), std::runtime_error);
    EXPECT_THROW(writer.Close(), std::runtime_error);
    EXPECT_EQ((std::vector<std::string>{"taken"}), FilesIn(dir.Path()));
    EXPECT_TRUE(std::filesystem::is_directory(target + "/inside"));

    // a folder that is there from the start is refused at once
    EXPECT_THROW((BamWriter{target, TestHeader()}), std::runtime_error);
    EXPECT_EQ((std::vector<std::string>{"taken"}), FilesIn(dir.Path()));
}

TEST(BamWriterTest, FullDeviceFailsOnClose)
{
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    for (const bool useTempFile : {false, true}) {
        // The last two arguments choose bin handling and whether to write through a temporary
        // file. In both modes Close must throw, and /dev/full must never be replaced by a regular
        // file.
        BamWriter writer{"/dev/full", TestHeader(), -1, 1, ComputeBins, useTempFile};
        writer.Write(UnmappedRecord("r1", "ACGT"));
        EXPECT_THROW(writer.Close(), std::runtime_error);
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    }
}

// A file name may hold a line break. The messages of a failed write quote
// the path with its control bytes spelt out, so the break cannot start a line
// of its own.
TEST(BamWriterTest, FailedWritesQuoteTheirPathWithControlBytesSpeltOut)
{
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TempDir dir;
    const std::string full = dir.File("full\n>|> FORGED.bam");
    // The symlink sends writes for this name to /dev/full, so flushing fails at Close.
    std::filesystem::create_symlink("/dev/full", full);
    const std::string limited = dir.File("limited\n>|> FORGED.bam");
    struct Case
    {
        std::function<void()> write;
        std::string message;
    };
    const Case cases[] = {
        {[&] {
             BamWriter writer{full, TestHeader(), -1, 1};
             writer.Write(UnmappedRecord("r1", "ACGT"));
             writer.Close();
         },
         "could not write BAM file '" + dir.File("full\\n>|> FORGED.bam") +
             "': error while flushing or closing (disk full?)"},
        {[&] {
             const FileSizeLimit limit{32 * 1024};
             BamWriter writer{limited, TestHeader(), 0, 1};
             std::mt19937 random{7};
             try {
                 for (int i = 0; i < 2000; ++i)
                     writer.Write(UnmappedRecord("r", RandomBases(random, 200)));
             } catch (const std::runtime_error&) {
             }
             // The failed writes inside were swallowed, so it is Close that reports the earlier
             // failure.
             writer.Close();
         },
         "could not write BAM file '" + dir.File("limited\\n>|> FORGED.bam") +
             "': an earlier write failed"},
    };
    for (const auto& c : cases) {
        std::string message = "no error";
        try {
            c.write();
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        EXPECT_EQ(c.message, message);
    }
    // Only the symlink remains. Neither case published a file or left a temporary one.
    EXPECT_EQ((std::vector<std::string>{"full\n>|> FORGED.bam"}), FilesIn(dir.Path()));
}

TEST(BamWriterTest, OpenFailures)
{
    TempDir dir;
    // A missing parent folder fails at construction, with or without a temporary file.
    EXPECT_THROW((BamWriter{dir.File("missing/out.bam"), TestHeader()}), std::runtime_error);
    EXPECT_THROW(
        (BamWriter{dir.File("missing/out.bam"), TestHeader(), -1, 1, ComputeBins, false}),
        std::runtime_error);

    // headers that htslib or the header writer refuse: nothing is created
    BamHeader duplicate = TestHeader().Clone();
    // A second entry for chr1 and a command line holding a line break are both refused before any
    // file is created.
    duplicate.AddSequenceEntry(SequenceEntry{"chr1", "5"});
    BamHeader injected = TestHeader().Clone();
    injected.AddProgramEntry(ProgramEntry{"tool"}.CommandLine("tool 'x\ny'"));
    for (const auto& header : {duplicate, injected}) {
        EXPECT_THROW((BamWriter{dir.File("out.bam"), header}), std::runtime_error);
    }
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

TEST(BamWriterTest, RecordsNamingMissingReferencesAreRefused)
{
    TempDir dir;
    const std::string target = dir.File("out.bam");
    BamWriter writer{target, TestHeader(), -1, 1};
    BamRecord good = MappedRecord(10, "4=");
    writer.Write(good);
    // The header has one sequence, so ids 1, 5 and -2 name no reference. Both the reference id and
    // the mate's reference id are checked.
    for (const int32_t id : {1, 5, -2}) {
        BamRecord bad = MappedRecord(10, "4=");
        bad.Impl().ReferenceId(id);
        EXPECT_THROW(writer.Write(bad), std::runtime_error) << id;
        BamRecord badMate = UnmappedRecord("mate", "AC");
        badMate.Impl().MateReferenceId(id);
        EXPECT_THROW(writer.Write(badMate), std::runtime_error) << id;
    }
    // a refused record is not a failed file: the good one is published
    writer.Close();
    EXPECT_EQ(0, RunCommand(Samtools() + " quickcheck " + Quote(target)).status);
    EXPECT_EQ("1\n", RunCommand(Samtools() + " view -c " + Quote(target)).output);
}

TEST(BamWriterTest, BinTable)
{
    struct Case
    {
        BamRecord record;
        int bin;
    };
    std::vector<Case> cases;
    // A 50-base span at 100 stays inside one 16 KiB window, so it goes into the finest level at
    // 4681 + (100 >> 14) = 4681.
    cases.push_back({MappedRecord(100, "50="), 4681});
    // The span 16380 to 16390 crosses the 16384 boundary, so it moves up to the next coarser
    // level: 585 + (16380 >> 17) = 585.
    cases.push_back({MappedRecord(16380, "10="), 585});
    // The CIGAR takes 10 + 8 + 3 + 10 = 31 reference bases, so the span 20000 to 20031 stays in
    // window 20000 >> 14 = 1.
    cases.push_back({MappedRecord(20000, "5S10=2I8X3D10=5S"), 4681 + (20000 >> 14)});
    // The unmapped record is expected to get bin 4680.
    cases.push_back({UnmappedRecord("u", "ACGT"), 4680});

    TempDir dir;
    BamWriter writer{dir.File("bins.bam"), TestHeader(), -1, 1};
    for (auto& c : cases) {
        writer.Write(c.record);
        EXPECT_EQ(c.bin, c.record.Impl().Bin());  // computed in the caller's record
    }
    writer.Close();

    BamReader reader{dir.File("bins.bam")};
    BamRecord record;
    for (const auto& c : cases) {
        ASSERT_TRUE(reader.GetNext(record));
        EXPECT_EQ(c.bin, record.Impl().Bin());
    }
}

TEST(BamWriterTest, KeepBinsAndRawRecordsAreLeftAlone)
{
    TempDir dir;
    BamRecord kept = UnmappedRecord("kept", "ACGT");
    kept.Impl().Bin(1234);
    BamRecordImpl raw = UnmappedRecord("raw", "ACGT").Impl();
    raw.Bin(77);
    {
        // With KeepBins the bin already set in the record, 1234, is written unchanged.
        BamWriter keep{dir.File("keep.bam"), TestHeader(), -1, 1, KeepBins};
        keep.Write(kept);
        keep.Close();
        BamWriter compute{dir.File("compute.bam"), TestHeader(), -1, 1, ComputeBins};
        compute.Write(raw);
        compute.Close();
    }
    // Writing a BamRecordImpl leaves the caller's object alone, while the file gets the recomputed
    // bin 4680. A BamRecord, as in BinTable, gets the computed bin itself.
    EXPECT_EQ(77u, raw.Bin());

    BamRecord record;
    BamReader keepReader{dir.File("keep.bam")};
    ASSERT_TRUE(keepReader.GetNext(record));
    EXPECT_EQ(1234u, record.Impl().Bin());
    BamReader computeReader{dir.File("compute.bam")};
    ASSERT_TRUE(computeReader.GetNext(record));
    EXPECT_EQ(4680u, record.Impl().Bin());
}

TEST(BamWriterTest, WriteWithOffsetGivesTheRecordsPosition)
{
    TempDir dir;
    std::vector<int64_t> offsets;
    {
        BamWriter writer{dir.File("out.bam"), TestHeader(), -1, 1};
        for (int i = 0; i < 3; ++i) {
            int64_t offset = -1;
            // The offset comes back as a virtual offset that the reader can seek to. The first one
            // equals the file's first-record offset.
            writer.WriteWithOffset(UnmappedRecord("r" + std::to_string(i), "ACGT"), &offset);
            offsets.push_back(offset);
        }
        writer.Close();
    }
    BamReader reader{dir.File("out.bam")};
    EXPECT_EQ(reader.File().FirstRecordOffset(), offsets[0]);
    BamRecord record;
    // Seeking from the last record back to the first shows that each offset leads to its own
    // record, not just to the next one in order.
    for (int i = 2; i >= 0; --i) {
        reader.VirtualSeek(offsets[static_cast<size_t>(i)]);
        ASSERT_TRUE(reader.GetNext(record));
        EXPECT_EQ("r" + std::to_string(i), record.FullName());
    }
}

TEST(BamWriterTest, DashWritesToStandardOutput)
{
    TempDir dir;
    const std::string captured = dir.File("stdout.bam");
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        // the child's standard output is the capture file; nothing is renamed
        const int fd = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(2);
        try {
            BamWriter writer{"-", TestHeader(), -1, 1};
            writer.Write(UnmappedRecord("r1", "ACGT"));
            writer.Close();
        } catch (...) {
            _exit(3);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(0, WEXITSTATUS(status));
    // Only the captured output exists, so writing to "-" created no temporary or target file.
    EXPECT_EQ((std::vector<std::string>{"stdout.bam"}), FilesIn(dir.Path()));
    EXPECT_EQ(0, RunCommand(Samtools() + " quickcheck " + Quote(captured)).status);
    EXPECT_EQ("r1\t4\t*\t0\t255\t*\t*\t0\t0\tACGT\tIIII\n",
              RunCommand(Samtools() + " view " + Quote(captured)).output);
}
