#pragma once

#include <string>

namespace Zorvik {
namespace BAM {
namespace internal {

// A new random (version 4) UUID in its 36-character lower-case text form.
std::string NewUniqueId();

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
