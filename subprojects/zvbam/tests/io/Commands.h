/*
 * Helpers for the I/O tests that run a shell command through popen and collect its standard output
 * and exit status. They also build the samtools command and the paths of test data from macros
 * that the build defines.
 */
#ifndef ZVBAM_TESTS_IO_COMMANDS_H
#define ZVBAM_TESTS_IO_COMMANDS_H

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

// Output and exit status of a shell command.
struct CommandResult
{
    std::string output;
    int status = -1;
};

inline CommandResult RunCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        result.output.append(buffer.data(), n);
    }
    const int raw = pclose(pipe);
    // A command ended by a signal reports -1, the same as a command that popen could not start,
    // rather than an exit code.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

inline std::string Samtools() { return SAMTOOLS_EXECUTABLE; }

inline std::string Quote(const std::string& path) { return "'" + path + "'"; }

inline std::string DataFile(const std::string& name)
{
    return std::string{TAVRIN_SOURCE_DIR} + "/subprojects/zvbam/tests/data/io/" + name;
}

#endif
