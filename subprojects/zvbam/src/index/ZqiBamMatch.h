#ifndef ZVBAM_INDEX_ZQIBAMMATCH_H
#define ZVBAM_INDEX_ZQIBAMMATCH_H

#include <cstdint>
#include <stdexcept>
#include <string>

#include <htslib/bgzf.h>

#include "index/ZqiRawData.h"
#include "io/BamFile.h"

namespace Zorvik {
namespace BAM {

// An index used with a BAM file it was not built for: the index of another
// file, or of an earlier version of this one.
class ZqiMismatchError : public std::runtime_error
{
public:
    // The problem says what was found, e.g. "the file ends before the record
    // of index row 4".
    ZqiMismatchError(const std::string& zqiFilename, const std::string& bamFilename,
                     const std::string& problem);
    // Names the index's file, or the BAM file's index name for an index
    // built in memory.
    ZqiMismatchError(const ZqiRawData& index, const BamFile& bam, const std::string& problem);
};

// Checks, before the index is used to seek into the BAM file, that it is the
// file's own: the records where its first and last rows point must be the
// ones those rows describe (by the values the index builder takes from a
// record), and no record may follow the last row's; an index without rows
// must be of a file without records. Reading the whole file would be the
// only full proof; these few reads catch the index of another file and one
// left beside a regenerated file, which would otherwise make lookups find
// no record, or the wrong ones, without a word.
//
// Throws ZqiMismatchError. Damage in the BAM file itself, met where an index
// that fits the file's start leads, is reported as such instead
// (std::runtime_error "corrupted BAM file: ...").
void CheckZqiMatchesBam(const ZqiRawData& index, const BamFile& bam);

// The same with a handle of the file that is already open; its position is
// left anywhere.
void CheckZqiMatchesBam(const ZqiRawData& index, const BamFile& bam, BGZF* bgzf);

namespace internal {

// What a read at the position of an index row found, in the words of the
// mismatch message: the check at open and the indexed reader, which checks
// every record it reads, say them alike.
std::string NoRecordAtRow(uint64_t row);
std::string FileEndsBeforeRow(uint64_t row);
std::string OtherRecordAtRow(uint64_t row);

// Whether the index places the file's first record where it lies, as the
// index made for this file always does. When it does, a record the index
// leads to that cannot be read is damage in the BAM file, not an index that
// belongs elsewhere.
bool IndexFitsFileStart(const ZqiRawData& index, int64_t firstRecordOffset);

}  // namespace internal

}  // namespace BAM
}  // namespace Zorvik

#endif
