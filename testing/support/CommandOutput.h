#ifndef TAVRIN_TESTING_SUPPORT_COMMANDOUTPUT_H
#define TAVRIN_TESTING_SUPPORT_COMMANDOUTPUT_H

#include <cstdio>
#include <string>

// What a shell command writes to standard output and standard error.
inline std::string CommandOutput(const std::string& command)
{
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

#endif
