/*
 * Checks, in a forked child for each case, that OpenClosedStandardStreams sends every closed
 * standard descriptor to the null device and leaves the open ones as they were. Two helpers
 * compare descriptors by identity rather than by number: one matches a character device's st_rdev
 * against /dev/null, the other matches device and inode against a stat taken before any close. The
 * child turns each kind of failure into its own exit code, so only 42 counts as a pass.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "utility/StandardStreams.h"

using Zorvik::Utility::OpenClosedStandardStreams;

namespace {

// Gives false if either stat call fails, so a descriptor that is still closed never passes.
bool IsNullDevice(const int fd)
{
    struct stat device{};
    struct stat null{};
    return ::fstat(fd, &device) == 0 && ::stat("/dev/null", &null) == 0 &&
           S_ISCHR(device.st_mode) && device.st_rdev == null.st_rdev;
}

bool SameFile(const int fd, const struct stat& before)
{
    struct stat now{};
    return ::fstat(fd, &now) == 0 && now.st_dev == before.st_dev && now.st_ino == before.st_ino;
}

}  // namespace

// Each closed standard descriptor, and only those, goes to the null device,
// whichever of them are closed; the next file opened gets a number above 2.
TEST(StandardStreams, ClosedStandardDescriptorsGoToTheNullDevice)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    // The empty case checks that nothing changes when all three descriptors are already open.
    const std::vector<std::vector<int>> cases{{0}, {1}, {2}, {1, 2}, {0, 1, 2}, {}};
    for (const auto& closed : cases) {
        SCOPED_TRACE(closed.size());
        EXPECT_EXIT(
            {
                struct stat before[3];
                for (int fd = 0; fd < 3; ++fd)
                    ::fstat(fd, &before[fd]);
                for (const int fd : closed)
                    ::close(fd);
                if (!OpenClosedStandardStreams()) std::_Exit(1);
                for (int fd = 0; fd < 3; ++fd) {
                    bool wasClosed = false;
                    for (const int c : closed)
                        wasClosed = wasClosed || c == fd;
                    // A closed descriptor must now be the null device, and an open one must still
                    // be the same file as before the closes.
                    if (wasClosed ? !IsNullDevice(fd) : !SameFile(fd, before[fd])) std::_Exit(2);
                }
                const int next = ::open("/dev/null", O_RDONLY);
                std::_Exit(next > STDERR_FILENO ? 42 : 3);
            },
            testing::ExitedWithCode(42), "");
    }
}
