/*
 * Builds a shared cluster Read from one BAM record. It copies the record's native-orientation
 * bases and full name, stores the barcode pair in sorted order, keeps its own copy of the record,
 * and shares the caller's length table.
 */
#include "ReadFromRecord.h"

#include <algorithm>
#include <utility>

#include "record/Orientation.h"

namespace Zorvik {

std::shared_ptr<Read> ReadFromRecord(const BAM::BamRecord& record, const int32_t id,
                                     std::shared_ptr<ReadLengths> lengths)
{
    auto read = std::make_shared<Read>();
    read->Id = id;
    read->MergeIndex = -1;
    read->Sequence = record.Sequence(BAM::Orientation::NATIVE, false, false);
    read->Length = read->Sequence.size();
    read->Name = record.FullName();
    if (record.HasBarcodes()) {
        const auto barcodes = record.Barcodes();
        // The pair is sorted, so barcodes (5, 2) and (2, 5) both become (2, 5).
        read->Barcodes = {std::min(barcodes.first, barcodes.second),
                          std::max(barcodes.first, barcodes.second)};
    }
    read->Record = std::make_unique<BAM::BamRecord>(record);
    read->Lengths = std::move(lengths);
    // A record without a pass count counts as one pass.
    read->NumPasses = record.HasNumPasses() ? record.NumPasses() : 1;
    return read;
}

}  // namespace Zorvik
