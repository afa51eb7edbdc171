#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "utility/TemporaryFiles.h"

using Zorvik::tests::TempDir;
using Zorvik::Utility::FileCreationScope;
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

// A thread that is making a file when a signal ends the process: the
// clean-up waits until the file is made and registered, then removes it.
TEST(TemporaryFiles, the_clean_up_waits_for_a_file_being_made)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    TempDir dir;
    const std::string file = dir.File("made");
    EXPECT_EXIT(
        {
            static std::atomic<bool> created{false};
            static std::atomic<bool> registered{false};
            std::thread{[&file] {
                const FileCreationScope scope;
                std::ofstream{file} << "x";
                created = true;
                // Held between making and registering, where a clean-up
                // that did not wait would miss the file.
                std::this_thread::sleep_for(std::chrono::milliseconds{200});
                new TemporaryFileRegistration{file};
                registered = true;
            }}.detach();
            while (!created)
                std::this_thread::sleep_for(std::chrono::milliseconds{1});
            RemoveTemporaryFilesAsTheProcessEnds();
            std::_Exit(registered && !std::filesystem::exists(file) ? 3 : 2);
        },
        testing::ExitedWithCode(3), "");
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Once the clean-up has begun, no file is made: the thread that would make
// one waits for the end of the process instead.
TEST(TemporaryFiles, no_file_is_made_after_the_clean_up_began)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    TempDir dir;
    const std::string file = dir.File("late");
    EXPECT_EXIT(
        {
            RemoveTemporaryFilesAsTheProcessEnds();
            static std::atomic<bool> started{false};
            std::thread{[&file] {
                started = true;
                const FileCreationScope scope;  // does not return
                std::ofstream{file} << "x";
                std::_Exit(2);
            }}.detach();
            while (!started)
                std::this_thread::sleep_for(std::chrono::milliseconds{1});
            std::this_thread::sleep_for(std::chrono::milliseconds{100});
            std::_Exit(std::filesystem::exists(file) ? 2 : 3);
        },
        testing::ExitedWithCode(3), "");
    EXPECT_FALSE(std::filesystem::exists(file));
}

// A thread the clean-up waits for may open a further scope inside its own
// (a rename inside the publishing of outputs): it is not refused, and what
// it makes is registered in time to be removed.
TEST(TemporaryFiles, a_scope_inside_one_the_clean_up_waits_for_goes_on)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    TempDir dir;
    const std::string file = dir.File("inner");
    EXPECT_EXIT(
        {
            static std::atomic<bool> outerOpen{false};
            static std::atomic<bool> cleanUpCalled{false};
            static std::atomic<bool> done{false};
            std::thread{[&file] {
                const FileCreationScope outer;
                outerOpen = true;
                while (!cleanUpCalled)
                    std::this_thread::sleep_for(std::chrono::milliseconds{1});
                // The clean-up has begun by now and waits for this thread.
                std::this_thread::sleep_for(std::chrono::milliseconds{100});
                {
                    const FileCreationScope inner;
                    std::ofstream{file} << "x";
                    new TemporaryFileRegistration{file};
                }
                done = true;
            }}.detach();
            while (!outerOpen)
                std::this_thread::sleep_for(std::chrono::milliseconds{1});
            cleanUpCalled = true;
            RemoveTemporaryFilesAsTheProcessEnds();
            std::_Exit(done && !std::filesystem::exists(file) ? 3 : 2);
        },
        testing::ExitedWithCode(3), "");
    EXPECT_FALSE(std::filesystem::exists(file));
}
