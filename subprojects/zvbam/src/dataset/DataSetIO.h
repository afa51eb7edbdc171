#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "dataset/DataSetBase.h"

namespace Zorvik {
namespace BAM {
namespace internal {

// Lists of input files may name further lists; deeper nesting than this is
// refused (a list that names itself is refused at once).
constexpr std::size_t MaxFofnNestingDepth = 64;

// Loads every input by its suffix (".xml", ".bam", ".fofn", ".fasta", ".fa",
// any case) and merges inputs 2..n into the first. Relative resources of a
// dataset XML loaded this way are rewritten against that XML's own folder,
// so they stay valid next to the other inputs' paths.
std::unique_ptr<DataSetBase> DataSetFromUris(const std::vector<std::string>& paths);

// One input. A dataset XML keeps its resource paths as written (its reader
// resolves them against the XML's folder).
std::unique_ptr<DataSetBase> DataSetFromUri(const std::string& path);

std::unique_ptr<DataSetBase> DataSetFromXmlString(const std::string& xml);

// An AlignmentSet (coordinate-sorted header) or SubreadSet with the one file.
std::unique_ptr<DataSetBase> DataSetFromBamPath(const std::string& path);

void WriteDataSetFile(const DataSetBase& dataset, const std::string& fileName);
void WriteDataSetFile(const std::unique_ptr<DataSetBase>& dataset, const std::string& fileName);
void WriteDataSetStream(const DataSetBase& dataset, std::ostream& out);
void WriteDataSetStream(const std::unique_ptr<DataSetBase>& dataset, std::ostream& out);

// Case-insensitive suffix test.
bool HasSuffixIgnoreCase(const std::string& path, const std::string& suffix);

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
