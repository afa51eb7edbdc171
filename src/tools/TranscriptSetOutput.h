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
/// What a tool's TranscriptSet is named and tagged after: with an XML
/// output (`isXml`), the "Name" and "Tags" of the input dataset; a missing
/// name falls back to the file-name part of the output prefix.
struct InputLabels
{
    std::string Name;
    std::string Tags;
};
InputLabels InputLabelsFor(const std::string& input, bool isXml, const std::string& prefix);

/// The input's tags followed by the tool's own (comma-separated).
std::string WithTag(const std::string& tags, const std::string& tag);

BAM::DataSet TranscriptSetFor(const std::string& bamName, const std::string& xmlName,
                              const std::string& name, const std::string& tags,
                              int64_t numRecords, int64_t totalLength);

}  // namespace Utility
}  // namespace Zorvik

#endif  // TAVRIN3_TRANSCRIPTSETOUTPUT_H
