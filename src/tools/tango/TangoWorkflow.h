#ifndef TAVRIN3_TANGO_TANGOWORKFLOW_H
#define TAVRIN3_TANGO_TANGOWORKFLOW_H

#include "cli/Results.h"

namespace Zorvik {
namespace Tango {

/// The polish tool's run.
struct TangoWorkflow
{
    /// Runs polish on the parsed results; returns the process exit status.
    static int Runner(const Zorvik::CLI::Results& options);
};

}  // namespace Tango
}  // namespace Zorvik

#endif  // TAVRIN3_TANGO_TANGOWORKFLOW_H
