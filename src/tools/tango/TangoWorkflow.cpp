#include "tango/TangoWorkflow.h"

#include "ToolNotAvailable.h"

namespace Zorvik {
namespace Tango {

int TangoWorkflow::Runner(const Zorvik::CLI::Results& /*options*/)
{
    // The polish processing is not part of this build yet; say so plainly
    // instead of producing anything that could pass for output.
    return Utility::ToolNotAvailable("polish");
}

}  // namespace Tango
}  // namespace Zorvik
