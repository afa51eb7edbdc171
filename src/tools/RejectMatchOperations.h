#ifndef TAVRIN3_REJECTMATCHOPERATIONS_H
#define TAVRIN3_REJECTMATCHOPERATIONS_H

namespace Zorvik {
namespace Utility {

/// The refine, cluster and polish tools work with aligners that write CIGAR
/// 'M' operations, so their settings switch the record layer's refusal off
/// for the rest of the process.
void AllowCigarMatchOperations();

}  // namespace Utility
}  // namespace Zorvik

#endif  // TAVRIN3_REJECTMATCHOPERATIONS_H
