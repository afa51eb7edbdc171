#include "india/IndiaWorkflow.h"

#include "ToolNotAvailable.h"

namespace Zorvik {
namespace India {

int IndiaWorkflow::Runner(const Zorvik::CLI::Results& /*options*/)
{
    // The refine processing is not part of this build yet; say so plainly
    // instead of producing anything that could pass for output.
    return Utility::ToolNotAvailable("refine");
}

}  // namespace India
}  // namespace Zorvik
