#ifndef CONCORDIA_TESTS_FRESHPROCESS_H
#define CONCORDIA_TESTS_FRESHPROCESS_H

// Checks that must run as the first model requests of a process: the
// chemistry bundle is loaded once per process.

#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace concordia_test {

/// Collects what failed in a child process.
struct Checks
{
    std::vector<std::string> Failures;
    void operator()(bool holds, const std::string& what)
    {
        if (!holds) Failures.push_back(what);
    }
};

/// Runs the checks in a fresh process (the test binary started again for
/// this test alone). The child prints what failed and exits 1, or exits 0.
inline void InFreshProcess(const std::function<std::vector<std::string>()>& checks)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const auto failures = checks();
            for (const auto& f : failures)
                std::cerr << "FAILED: " << f << "\n";
            std::exit(failures.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace concordia_test

#endif  // CONCORDIA_TESTS_FRESHPROCESS_H
