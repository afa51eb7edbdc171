#include "sierra/SierraWorkflow.h"

#include "ToolNotAvailable.h"

namespace Zorvik {
namespace Sierra {

int SierraWorkflow::Runner(const Zorvik::CLI::Results& /*options*/)
{
    // The cluster processing is not part of this build yet; say so plainly
    // instead of producing anything that could pass for output.
    return Utility::ToolNotAvailable("cluster");
}

}  // namespace Sierra
}  // namespace Zorvik
