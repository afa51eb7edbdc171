#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "DataSetTestUtils.h"

namespace Zorvik {
namespace BAM {
namespace tests {

// Writes a small BAM file through samtools: the given sort order ("" for
// none) and the given number of unmapped records.
inline void MakeBam(const std::string& path, const std::string& sortOrder, int numRecords)
{
    std::string sam = "@HD\tVN:1.6";
    if (!sortOrder.empty()) sam += "\tSO:" + sortOrder;
    sam += "\n@SQ\tSN:chr1\tLN:1000\n";
    for (int i = 0; i < numRecords; ++i)
        sam += "read" + std::to_string(i) + "\t4\t*\t0\t0\t*\t*\t0\t0\tACGTACGT\t*\n";
    const std::string samPath = path + ".sam";
    WriteFileText(samPath, sam);
    const std::string command = std::string{SAMTOOLS_EXECUTABLE} + " view -b -o '" + path +
                                "' '" + samPath + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error{"samtools failed on " + path};
    std::remove(samPath.c_str());
}

inline std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

}  // namespace tests
}  // namespace BAM
}  // namespace Zorvik
