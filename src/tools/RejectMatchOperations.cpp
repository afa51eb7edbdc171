/*
 * Turns off the record layer's refusal of CIGAR match operations when that header is available at
 * build time.
 */
#include "RejectMatchOperations.h"

#if __has_include("record/CigarOperation.h")
#include "record/CigarOperation.h"
// Without the header this macro stays undefined and the function body is empty.
#define TAVRIN3_HAS_CIGAR_OPERATION 1
#endif

namespace Zorvik {
namespace Utility {

void AllowCigarMatchOperations()
{
#ifdef TAVRIN3_HAS_CIGAR_OPERATION
    Zorvik::BAM::CigarOperation::RejectMatchOperations = false;
#endif
}

}  // namespace Utility
}  // namespace Zorvik
