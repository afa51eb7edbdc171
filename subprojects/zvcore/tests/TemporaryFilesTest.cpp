#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "utility/TemporaryFiles.h"

using Zorvik::tests::TempDir;
using Zorvik::Utility::NumRegisteredTemporaryFiles;
using Zorvik::Utility::RemoveRegisteredTemporaryFiles;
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
