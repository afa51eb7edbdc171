/*
 * Tests that BamWriterPostIndex keeps its BAM file and the ".zqi" index out of their final names
 * until the writer is destroyed. It checks a 20-record copy, an empty file, a run that throws
 * part-way, and a folder that does not exist. The samtools executable is used to check that each
 * published file is valid and to count its records.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../RunTavrin3.h"
#include "BamWriterPostIndex.h"
#include "dataset/DataSet.h"
#include "io/BamFile.h"
#include "io/BamReader.h"
#include "query/EntireFileQuery.h"

namespace {

using Zorvik::tests::TempDir;

const std::string SmallCcs = std::string{TAVRIN_SOURCE_DIR} + "/examples/small/ccs.bam";

// Runs a shell command and returns everything it printed to standard output, 4096 bytes at a time;
// if popen fails, the result is empty.
std::string Shell(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    while (pipe && fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    if (pipe) pclose(pipe);
    return output;
}

TEST(BamWriterPostIndex, WritesCompleteFileAndIndexWhenDestroyed)
{
    // The files go into a temporary folder, so the directory listing at the end sees only what the
    // writer left.
    TempDir dir;
    const std::string out = dir.File("copy.bam");
    const Zorvik::BAM::BamFile input{SmallCcs};
    {
        Zorvik::BamWriterPostIndex writer{out, input.Header()};
        Zorvik::BAM::BamReader reader{Zorvik::BAM::BamFile{SmallCcs}};
        Zorvik::BAM::BamRecord record;
        int written = 0;
        // Stops at 20 records so the count that samtools prints can be compared exactly; a shorter
        // input would end the loop earlier.
        while (written < 20 && reader.GetNext(record)) {
            writer.Write(record);
            ++written;
        }
        // Nothing under the final names until the writer is gone.
        EXPECT_FALSE(std::filesystem::exists(out + ".zqi"));
    }
    // Both files exist only after the inner scope has closed and the writer's destructor has run.
    EXPECT_TRUE(std::filesystem::exists(out));
    EXPECT_TRUE(std::filesystem::exists(out + ".zqi"));
    // samtools quickcheck exits with 0 when the file's structure is sound; -u accepts a header
    // with no reference sequences.
    EXPECT_EQ(0, std::system((std::string{SAMTOOLS_EXECUTABLE} + " quickcheck -u " + out).c_str()));
    // "view -c" prints the record count followed by a newline, so 20 written records give "20\n".
    EXPECT_EQ("20\n", Shell(std::string{SAMTOOLS_EXECUTABLE} + " view -c " + out));

    // Only the two files remain in the folder: the temporary file was moved.
    size_t entries = 0;
    // dir.File("") is the folder itself, so this loop counts every entry in it.
    for (const auto& entry : std::filesystem::directory_iterator{dir.File("")}) {
        (void)entry;
        ++entries;
    }
    // Two entries, the BAM file and its index: any leftover temporary file would make three.
    EXPECT_EQ(2u, entries);
}

TEST(BamWriterPostIndex, EmptyFileGetsAnIndexToo)
{
    TempDir dir;
    const std::string out = dir.File("empty.bam");
    { Zorvik::BamWriterPostIndex writer{out, Zorvik::BAM::BamFile{SmallCcs}.Header()}; }
    EXPECT_TRUE(std::filesystem::exists(out + ".zqi"));
    // Zero records but a readable file: samtools prints "0\n".
    EXPECT_EQ("0\n", Shell(std::string{SAMTOOLS_EXECUTABLE} + " view -c " + out));
}

TEST(BamWriterPostIndex, FailingRunPublishesNothing)
{
    // Destroyed while an error unwinds, the writer leaves neither a partial
    // BAM file under the final name nor an index, nor its temporary file.
    TempDir dir;
    const std::string out = dir.File("partial.bam");
    const auto failHalfway = [&out]() {
        Zorvik::BamWriterPostIndex writer{out, Zorvik::BAM::BamFile{SmallCcs}.Header()};
        Zorvik::BAM::BamReader reader{Zorvik::BAM::BamFile{SmallCcs}};
        Zorvik::BAM::BamRecord record;
        EXPECT_TRUE(reader.GetNext(record));
        writer.Write(record);
        throw std::runtime_error{"record layer failure"};
    };
    // The exception must leave the lambda, so the writer is destroyed during unwinding.
    EXPECT_THROW(failHalfway(), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(std::filesystem::exists(out + ".zqi"));
    // An empty folder also proves that the temporary file was removed, not just left unpublished.
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("")));
}

TEST(BamWriterPostIndex, UnwritableFolderThrows)
{
    // The constructor itself throws, before any record is written.
    EXPECT_THROW(Zorvik::BamWriterPostIndex("/nonexistent/folder/out.bam",
                                            Zorvik::BAM::BamFile{SmallCcs}.Header()),
                 std::runtime_error);
}

}  // namespace
