#ifndef TAVRIN3_TANGO_TANGOWORKFLOW_H
#define TAVRIN3_TANGO_TANGOWORKFLOW_H

#include <memory>
#include <string>

#include "cli/Results.h"
#include "query/QueryBase.h"
#include "record/BamRecord.h"

namespace Zorvik {
namespace Tango {

/// The polish tool's run.
struct TangoWorkflow
{
    /// Runs polish on the parsed results; returns the process exit status.
    static int Runner(const Zorvik::CLI::Results& options);
};

/// The records of a transcript input in file order: every record, or those
/// that the dataset's filters accept.
std::unique_ptr<BAM::internal::QueryBase<BAM::BamRecord>> CreateQuery(const std::string& file);

}  // namespace Tango
}  // namespace Zorvik

#endif  // TAVRIN3_TANGO_TANGOWORKFLOW_H
