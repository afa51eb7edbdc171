#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "utility/TemporaryFiles.h"

using Zorvik::tests::TempDir;
using Zorvik::Utility::NumRegisteredTemporaryFiles;
using Zorvik::Utility::RemoveRegisteredTemporaryFiles;
using Zorvik::Utility::RemoveTemporaryFilesAsTheProcessEnds;
using Zorvik::Utility::TemporaryFileRegistration;

TEST(TemporaryFiles, removal_takes_registered_names_only_and_forgets_them)
{
    TempDir dir;
    const int before = NumRegisteredTemporaryFiles();
    // More names than one block of slots holds.
    std::vector<TemporaryFileRegistration> registered;
    for (int i = 0; i < 150; ++i)
        registered.emplace_back(dir.Write("t" + std::to_string(i), "x"));
    TemporaryFileRegistration released{dir.Write("kept", "x")};
    released.Release();
    TemporaryFileRegistration moved{std::move(registered.back())};
    registered.pop_back();
    EXPECT_FALSE(released.IsRegistered());
    EXPECT_TRUE(moved.IsRegistered());
    EXPECT_EQ(before + 150, NumRegisteredTemporaryFiles());

    RemoveRegisteredTemporaryFiles();
    EXPECT_EQ(0, NumRegisteredTemporaryFiles());
    for (int i = 0; i < 150; ++i)
        EXPECT_FALSE(std::filesystem::exists(dir.File("t" + std::to_string(i)))) << i;
    EXPECT_TRUE(std::filesystem::exists(dir.File("kept")));

    // Owners that release afterwards do not disturb later registrations.
    registered.clear();
    TemporaryFileRegistration later{dir.Write("later", "x")};
    EXPECT_EQ(1, NumRegisteredTemporaryFiles());
}

TEST(TemporaryFiles, a_destroyed_registration_forgets_its_name)
{
    TempDir dir;
    const std::string file = dir.Write("done", "x");
    { TemporaryFileRegistration registration{file}; }
    RemoveRegisteredTemporaryFiles();
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(TemporaryFiles, names_too_long_are_not_registered)
{
    const TemporaryFileRegistration registration{std::string(5000, 'a')};
    EXPECT_FALSE(registration.IsRegistered());
    EXPECT_FALSE(TemporaryFileRegistration{""}.IsRegistered());
}

TEST(TemporaryFiles, exit_removes_what_is_still_registered)
{
    // The forking style keeps the folder of this process in the child.
    GTEST_FLAG_SET(death_test_style, "fast");
    TempDir dir;
    const std::string file = dir.Write("unfinished", "x");
    EXPECT_EXIT(
        {
            // Owned by an object that exit() does not destroy, like a
            // writer on the stack of a run that calls exit().
            new TemporaryFileRegistration{file};
            std::exit(3);
        },
        testing::ExitedWithCode(3), "");
    EXPECT_FALSE(std::filesystem::exists(file));
}

// A signal ends the process while other threads still work: a temporary file
// that one of them creates after the clean-up must not outlive the process.
TEST(TemporaryFiles, a_file_registered_after_the_clean_up_of_a_dying_process_goes_at_once)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    TempDir dir;
    const std::string before = dir.Write("before", "x");
    const std::string after = dir.File("after");
    EXPECT_EXIT(
        {
            new TemporaryFileRegistration{before};
            RemoveTemporaryFilesAsTheProcessEnds();
            static std::atomic<bool> written{false};
            std::thread{[&dir] {
                const std::string file = dir.Write("after", "x");
                written = true;
                TemporaryFileRegistration late{file};  // does not return
                std::_Exit(1);
            }}.detach();
            while (!written)
                std::this_thread::sleep_for(std::chrono::milliseconds{1});
            for (int i = 0; i < 5000 && std::filesystem::exists(after); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds{1});
            // Time for a registration that returned after all to end the
            // process with its own status.
            std::this_thread::sleep_for(std::chrono::milliseconds{50});
            std::_Exit(std::filesystem::exists(after) ? 2 : 3);
        },
        testing::ExitedWithCode(3), "");
    EXPECT_FALSE(std::filesystem::exists(before));
    EXPECT_FALSE(std::filesystem::exists(after));
}
