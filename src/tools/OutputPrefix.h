#ifndef TAVRIN3_OUTPUTPREFIX_H
#define TAVRIN3_OUTPUTPREFIX_H

#include <string>
#include <utility>
#include <vector>

#include "dataset/DataSetType.h"

namespace Zorvik {
namespace Utility {

/// The prefix from which a tool forms its output names: the output file name
/// without its ".bam", ".cluster", ".csv" or dataset-XML suffix (directory
/// kept). Sets *isXml to true for a ".xml" output and leaves it unchanged
/// otherwise. Any other extension writes "ERROR: Unknown file extension for
/// output file: <path>" to standard error and ends the process with status 1.
std::string OutputPrefix(std::string output, bool* isXml);

/// The same prefix without the process ending: false, and `prefix` left
/// alone, for an extension that names no output.
bool FindOutputPrefix(const std::string& output, std::string& prefix, bool* isXml = nullptr);

/// Whether a file name ends with the suffix, compared byte for byte (the
/// tools tell their arguments apart by such suffixes).
bool EndsWith(const std::string& name, const std::string& suffix);

/// A generic check of "input output" arguments for a tool that reads reads:
/// exactly two arguments, an existing input that opens as an AlignmentSet,
/// ConsensusAlignmentSet, ConsensusReadSet or SubreadSet. Stores the input
/// name with its dataset type and the output name; warns on standard error
/// when the output exists. Every failure writes an "ERROR: ..." line to
/// standard error and ends the process with status 1.
void CheckInputOutputArgs(const std::vector<std::string>& args,
                          std::pair<std::string, BAM::DataSetType>& input, std::string& output);

}  // namespace Utility
}  // namespace Zorvik

#endif  // TAVRIN3_OUTPUTPREFIX_H
