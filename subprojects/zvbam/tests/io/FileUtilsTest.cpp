/*
 * Tests the file path helpers: resolving paths and file URIs against a base folder, taking a
 * parent folder, and splitting a file of file names into lines. Further tests cover the queries
 * for existence, size and modification time, and finding the current folder when its path is
 * longer than PATH_MAX. Most cases are tables of inputs and expected results. The last test builds
 * a very deep chain of folders and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "TempDir.h"
#include "io/FileUtils.h"

using namespace Zorvik::BAM;

TEST(FileUtilsTest, ResolveFilePathTable)
{
    struct Case
    {
        std::string path;
        std::string base;
        std::string resolved;
    };
    const Case cases[] = {
        {"file:///data/a.bam", "/x", "/data/a.bam"},
        {"file://a.bam", "/x", "/x/a.bam"},
        {"/abs/a.bam", "/x", "/abs/a.bam"},
        {"", "/x", ""},
        {"./a.bam", "/x/", "/x//a.bam"},
        {"./", "/x", "/x/"},
        {"././x", "/b", "/b/./x"},
        {"../x", "/b", "/b/../x"},
        {"a.bam", "", "/a.bam"},
        {"a.bam", ".", "./a.bam"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.resolved, ResolveFilePath(c.path, c.base)) << c.path << " " << c.base;
    }
    try {
        // A scheme found anywhere but the start is rejected rather than read as part of a relative
        // path.
        ResolveFilePath("data/file://a.bam", "/x");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string{"Malformed URI: scheme not at beginning"}, e.what());
    }
}

TEST(FileUtilsTest, ParentDirectoryTable)
{
    // A bare name's parent is a dot and a file in the root has an empty parent. A trailing slash
    // is cut as if it ended a file name.
    const std::pair<std::string, std::string> cases[] = {
        {"a.bam", "."}, {"/a.bam", ""}, {"/data/run.xml", "/data"}, {"a/b/", "a/b"}};
    for (const auto& [path, parent] : cases) {
        EXPECT_EQ(parent, ParentDirectory(path)) << path;
    }
}

TEST(FileUtilsTest, FofnLines)
{
    std::istringstream in{"a.bam\n\nb.bam"};
    EXPECT_EQ((std::vector<std::string>{"a.bam", "", "b.bam"}), ReadFofnLines(in));
    std::istringstream crlf{" a.bam\r\nb.bam\n"};
    // Lines are kept as they are, including blank ones, leading spaces and CR bytes, and a final
    // newline adds no empty line.
    EXPECT_EQ((std::vector<std::string>{" a.bam\r", "b.bam"}), ReadFofnLines(crlf));
    std::istringstream empty{""};
    EXPECT_TRUE(ReadFofnLines(empty).empty());
}

TEST(FileUtilsTest, StatusQueries)
{
    TempDir dir;
    const std::string file = dir.Write("f.txt", "12345");
    EXPECT_TRUE(PathExists(dir.Path()));
    EXPECT_TRUE(PathExists(file));
    EXPECT_FALSE(PathExists(dir.File("missing")));
    EXPECT_EQ(5, FileSizeOf(file));
    EXPECT_THROW(FileSizeOf(dir.File("missing")), std::runtime_error);
    EXPECT_THROW(FileModificationTime(dir.File("missing")), std::runtime_error);

    const auto stamp = FileModificationTime(file);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(stamp.time_since_epoch()).count();
    // The count is in nanoseconds, so a remainder of zero shows the time is cut to whole seconds.
    EXPECT_EQ(0, seconds % 1000000000);  // whole seconds only
}

TEST(FileUtilsTest, CurrentDirectoryThroughLongPaths)
{
    const std::string original = CurrentDirectory();
    EXPECT_EQ(std::filesystem::current_path().string(), original);

    TempDir dir;
    ASSERT_EQ(0, chdir(dir.Path().c_str()));
    // Paths this long cannot be named whole (PATH_MAX), so the folders are
    // made and entered one step at a time.
    const std::string step(200, 'd');
    std::string deep = dir.Path();
    int depth = 0;
    // Each step makes a 200-character folder inside the current one and enters it, so no single
    // call gets the whole path. deep keeps the full path for the comparison.
    const auto descendTo = [&](const size_t length) {
        while (deep.size() < length) {
            if (mkdir(step.c_str(), 0700) != 0 || chdir(step.c_str()) != 0) return false;
            deep += "/" + step;
            ++depth;
        }
        return true;
    };

    // deeper than the first 1024-byte buffer, found through the retries
    ASSERT_TRUE(descendTo(2100));
    std::string found;
    EXPECT_NO_THROW(found = CurrentDirectory());
    EXPECT_TRUE(found == deep);

    // At this depth CurrentDirectory is expected to give up with the error below rather than
    // return a path.
    ASSERT_TRUE(descendTo(19460));
    try {
        CurrentDirectory();
        ADD_FAILURE() << "no error for a path of " << deep.size() << " characters";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string{"could determine current working directory - extremely long path"},
                  e.what());
    }

    // Folders are removed from the deepest upward, then the test goes back to its starting folder
    // so later tests run where they began.
    for (; depth > 0; --depth) {
        ASSERT_EQ(0, chdir(".."));
        ASSERT_EQ(0, rmdir(step.c_str()));
    }
    ASSERT_EQ(0, chdir(original.c_str()));
}
