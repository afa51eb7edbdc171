#include "poa/PoaAlignmentMatrix.h"

namespace Zorvik {
namespace Poa {

PoaAlignmentMatrix::~PoaAlignmentMatrix() = default;

}  // namespace Poa
}  // namespace Zorvik
