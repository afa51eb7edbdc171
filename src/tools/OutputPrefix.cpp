#include "OutputPrefix.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>

namespace Zorvik {
namespace Utility {

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Removes the first case-insensitive occurrence of the suffix text, wherever
// it is, and joins what stood before and after it.
void EraseFirst(std::string& prefix, const std::string& text)
{
    const size_t found = Lower(prefix).find(Lower(text));
    if (found != std::string::npos) prefix.erase(found, text.size());
}

}  // namespace

std::string OutputPrefix(std::string output, bool* isXml)
{
    const size_t slash = output.rfind('/');
    const std::string base = slash == std::string::npos ? output : output.substr(slash + 1);
    const size_t dot = base.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : Lower(base.substr(dot + 1));

    std::string prefix = output;
    if (extension == "xml") {
        if (isXml) *isXml = true;
        EraseFirst(prefix, ".transcriptset.xml");
        EraseFirst(prefix, ".consensusreadset.xml");
        EraseFirst(prefix, ".subreadset.xml");
    } else if (extension == "bam") {
        EraseFirst(prefix, ".bam");
    } else if (extension == "cluster") {
        EraseFirst(prefix, ".cluster");
    } else if (extension == "csv") {
        EraseFirst(prefix, ".csv");
    } else {
        std::cerr << "ERROR: Unknown file extension for output file: " << output << std::endl;
        std::exit(EXIT_FAILURE);
    }
    return prefix;
}

}  // namespace Utility
}  // namespace Zorvik
