#ifndef TAVRIN3_READFROMRECORD_H
#define TAVRIN3_READFROMRECORD_H

#include <cstdint>
#include <memory>

#include "MM2Helper.h"
#include "record/BamRecord.h"

namespace Zorvik {

/// The cluster read of one BAM record, as cluster and polish make them:
/// `Id` = id, `MergeIndex` -1, the record's bases in native orientation
/// (unclipped) and their number, its full name, its barcode pair with the
/// smaller value first ((-1, -1) without "bc"), an owned copy of the record,
/// empty mapping lists, the caller's read-length table (which is not filled
/// here) and the number of passes from "np" (1 without it). Every record
/// becomes a read, whatever its length.
std::shared_ptr<Read> ReadFromRecord(const BAM::BamRecord& record, int32_t id,
                                     std::shared_ptr<ReadLengths> lengths);

}  // namespace Zorvik

#endif  // TAVRIN3_READFROMRECORD_H
