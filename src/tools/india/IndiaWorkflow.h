#ifndef TAVRIN3_INDIA_INDIAWORKFLOW_H
#define TAVRIN3_INDIA_INDIAWORKFLOW_H

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/Results.h"
#include "dataset/DataSetType.h"
#include "india/Primer.h"

namespace Zorvik {
namespace India {

/// An input file with the dataset type it opens as.
struct InputFile
{
    std::string Name;
    BAM::DataSetType Type = BAM::DataSetType::DATASET;
};

/// The refine tool's run.
struct IndiaWorkflow
{
    /// Runs refine on the parsed results; returns the process exit status.
    static int Runner(const Zorvik::CLI::Results& options);

    /// Checks the positional arguments (reads, primers, output, then optional
    /// .json and .csv names) and reads the primers; ends the process with
    /// status 1 on invalid arguments.
    static void ParsePositionalArgs(const std::vector<std::string>& args, InputFile& input,
                                    std::string& output, std::string& summaryJson,
                                    std::vector<Primer>& primers, std::string& reportCsv);
};

/// The report's primer names, keyed by both orders of two primer positions:
/// (i, j) and (j, i) give "<name i>--<name j>" for i < j.
std::map<std::pair<int, int>, std::string> PrimerPairNames(const std::vector<Primer>& primers);

/// Writes the ConsensusReadSet XML that describes the FLNC BAM file, next to
/// it (ConsensusReadSetName of the BAM file).
void WriteConsensusReadSet(const std::string& bamFile, int numRecords, int64_t totalLength);
/// The same XML, written to `out`.
void WriteConsensusReadSet(const std::string& bamFile, int numRecords, int64_t totalLength,
                           std::ostream& out);

/// The BAM name with ".bam" replaced by ".consensusreadset.xml".
std::string ConsensusReadSetName(const std::string& bamFile);

}  // namespace India
}  // namespace Zorvik

#endif  // TAVRIN3_INDIA_INDIAWORKFLOW_H
