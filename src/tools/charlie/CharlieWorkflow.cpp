#include "charlie/CharlieWorkflow.h"

#include "ToolNotAvailable.h"

namespace Zorvik {
namespace Charlie {

int CharlieWorkflow::Runner(const Zorvik::CLI::Results& /*options*/)
{
    // The summarize processing is not part of this build yet; say so plainly
    // instead of producing anything that could pass for output.
    return Utility::ToolNotAvailable("summarize");
}

}  // namespace Charlie
}  // namespace Zorvik
