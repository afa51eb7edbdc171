#ifndef ZVBAM_INDEX_ZQISTRINGUTILS_H
#define ZVBAM_INDEX_ZQISTRINGUTILS_H

#include <string>
#include <vector>

namespace Zorvik {
namespace BAM {
namespace internal {

// Field split as repeated getline does it: fields keep their blanks, an empty
// field between two delimiters stays, an empty last field is dropped and the
// empty text gives no fields.
std::vector<std::string> SplitOnDelimiter(const std::string& text, char delimiter);

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik

#endif
