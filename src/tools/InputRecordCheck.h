#ifndef TAVRIN3_INPUTRECORDCHECK_H
#define TAVRIN3_INPUTRECORDCHECK_H

#include <string>

#include "record/BamRecord.h"

namespace Zorvik {
namespace Utility {

/// Checks, as an input record is read, the fields that the tools and the .zqi
/// index of their outputs read from it: a read group "RG" that the header
/// holds, and the value types of "zm", "rq", "np", "bc", "bq", "cx", "qs" and
/// "qe". Without this check a wrongly typed tag surfaces only much later, as
/// a type-conversion message without a record name, or as an index that
/// cannot be built after every output was written.
///
/// Throws std::runtime_error with a sentence naming the record, the input
/// and the tag. With `requireReadGroup`, a record without "RG" is refused
/// too (a tool that needs the read type or indexes the record needs it).
void CheckInputRecord(const BAM::BamRecord& record, const std::string& input,
                      bool requireReadGroup);

}  // namespace Utility
}  // namespace Zorvik

#endif  // TAVRIN3_INPUTRECORDCHECK_H
