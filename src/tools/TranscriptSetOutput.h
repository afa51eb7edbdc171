#ifndef TAVRIN3_TRANSCRIPTSETOUTPUT_H
#define TAVRIN3_TRANSCRIPTSETOUTPUT_H

#include <cstdint>
#include <string>

#include "dataset/DataSet.h"

namespace Zorvik {
namespace Utility {

/// The TranscriptSet of one transcript BAM file written beside `xmlName`:
/// its attributes "Tags", "Name" and a time-stamped name, the BAM file and
/// its .zqi index as one external resource named relative to the XML's
/// folder, and the record count and total length as metadata.
BAM::DataSet TranscriptSetFor(const std::string& bamName, const std::string& xmlName,
                              const std::string& name, const std::string& tags,
                              int64_t numRecords, int64_t totalLength);

}  // namespace Utility
}  // namespace Zorvik

#endif  // TAVRIN3_TRANSCRIPTSETOUTPUT_H
