#ifndef TAVRIN3_TOOLNOTAVAILABLE_H
#define TAVRIN3_TOOLNOTAVAILABLE_H

#include <string>

namespace Zorvik {
namespace Utility {

/// Writes "ERROR: tavrin3 <tool> is not available in this build" on
/// standard error and returns exit status 1.
int ToolNotAvailable(const std::string& tool);

}  // namespace Utility
}  // namespace Zorvik

#endif  // TAVRIN3_TOOLNOTAVAILABLE_H
