#pragma once

#include <cstdint>
#include <string>

namespace Zorvik {
namespace SimData {

// What one dataset XML file describes: one BAM file and its .zqi index, both
// named relative to the folder of the XML file.
struct DataSetDescription
{
    std::string TypeName;      // "ConsensusReadSet" or "SubreadSet"
    std::string ResourceMetaType;
    std::string BamName;       // file name only; the XML lies next to it
    std::string Name;          // the dataset's Name attribute
    int64_t NumRecords = 0;
    int64_t TotalLength = 0;
};

// Writes the dataset XML file. Unique ids and time stamps, which the dataset
// layer draws from the clock and the system's random device, are replaced by
// values derived from the seed, so equal settings give equal files.
void WriteDataSetXml(const DataSetDescription& description, const std::string& xmlPath, uint64_t seed);

}  // namespace SimData
}  // namespace Zorvik
