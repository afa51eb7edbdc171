#ifndef TAVRIN3_SIERRA_CLUSTERSTEPS_H
#define TAVRIN3_SIERRA_CLUSTERSTEPS_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MM2Helper.h"
#include "record/BamRecord.h"

namespace Zorvik {
namespace Sierra {

/// One read per record of more than 50 bases, numbered in record order; the
/// length table learns each read's length.
ReadList ConvertRecords(const std::vector<BAM::BamRecord>& records,
                        const std::shared_ptr<ReadLengths>& lengths);

/// Throws std::runtime_error naming the first read name that occurs twice:
/// minimap2 refuses an index with two references of one name, and the
/// membership file could not tell the two reads apart.
void CheckUniqueNames(const ReadList& reads, const std::string& input);

/// Longest first (equal lengths keep their order); Id becomes the position.
void SortReads(ReadList& reads);

/// Reads a membership file ("from to" header, then "read target" lines) and
/// links each named read to its target. False when the file cannot be read.
bool ApplyClusterFile(ReadList& reads, const std::string& filename);

/// Every read that a mapping points at becomes a representative with an
/// empty mapping list, except that of two reads that map only onto each
/// other the later one keeps its mapping onto the earlier one.
void SettleRepresentatives(ReadList& reads);

/// Gives every representative its self-mapping and folds a representative
/// whose only member is another representative into that member's cluster.
void FoldRepresentatives(ReadList& reads);

/// Number of mappings onto each target Id.
std::map<int32_t, int> ClusterSizes(const ReadList& reads);

/// The reads of every cluster whose size differs from `sizesBefore` (only
/// clusters known there count). Ends the run when a read maps twice.
ReadList ChangedClusterMembers(const ReadList& reads, const std::map<int32_t, int>& sizesBefore);

}  // namespace Sierra
}  // namespace Zorvik

#endif  // TAVRIN3_SIERRA_CLUSTERSTEPS_H
