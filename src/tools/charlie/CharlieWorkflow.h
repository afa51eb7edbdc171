#ifndef TAVRIN3_CHARLIE_CHARLIEWORKFLOW_H
#define TAVRIN3_CHARLIE_CHARLIEWORKFLOW_H

#include <string>
#include <vector>

#include "cli/Results.h"

namespace Zorvik {
namespace Charlie {

/// The summarize tool's run: the barcode overview of polished transcripts.
struct CharlieWorkflow
{
    /// The files of one run, recognised by their endings and dataset types;
    /// each is empty when not given.
    struct InputSelection
    {
        std::string Transcripts;
        std::string Barcodes;
        std::string OutputCsv;
    };

    /// Runs summarize on the parsed results; returns the process exit status.
    static int Runner(const Zorvik::CLI::Results& options);

    /// Sorts the positional arguments into transcript input, barcode input
    /// and output CSV; arguments of any other ending are ignored. A second
    /// file of one kind, or a dataset of a kind summarize cannot read, ends
    /// the process with status 1.
    static InputSelection ParsePositionalArgs(const std::vector<std::string>& args);
};

}  // namespace Charlie
}  // namespace Zorvik

#endif  // TAVRIN3_CHARLIE_CHARLIEWORKFLOW_H
