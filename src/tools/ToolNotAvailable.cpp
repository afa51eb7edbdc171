/*
 * Reports an unavailable tool on standard error and returns failure status 1.
 */
#include "ToolNotAvailable.h"

#include <iostream>

namespace Zorvik {
namespace Utility {

int ToolNotAvailable(const std::string& tool)
{
    std::cerr << "ERROR: tavrin3 " << tool << " is not available in this build" << std::endl;
    return 1;
}

}  // namespace Utility
}  // namespace Zorvik
