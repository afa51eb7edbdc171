#ifndef TAVRIN3_OUTPUTPREFIX_H
#define TAVRIN3_OUTPUTPREFIX_H

#include <string>

namespace Zorvik {
namespace Utility {

/// The prefix from which a tool forms its output names: the output file name
/// without its ".bam", ".cluster", ".csv" or dataset-XML suffix (directory
/// kept). Sets *isXml to true for a ".xml" output and leaves it unchanged
/// otherwise. Any other extension writes "ERROR: Unknown file extension for
/// output file: <path>" to standard error and ends the process with status 1.
std::string OutputPrefix(std::string output, bool* isXml);

}  // namespace Utility
}  // namespace Zorvik

#endif  // TAVRIN3_OUTPUTPREFIX_H
