/*
 * Declares the cluster tool's options, builds its command-line interface and tool-contract task,
 * and turns parsed results into a settings struct. CreateCLI registers each OptionSpec. The
 * constructor reads the parsed values back by the same Id, so a renamed Id must change in both
 * places. The constructor also resolves the thread count, then checks the ranges of the split
 * count, the POA coverage and both seed sizes. Any bad value logs a FATAL line and ends the
 * process, so a constructed SierraSettings always holds usable values.
 */
#include "sierra/SierraSettings.h"

#include <cstdlib>

#include "RejectMatchOperations.h"
#include "SettingsValues.h"
#include "ThreadCount.h"
#include "ToolInterface.h"
#include "logging/Logging.h"

namespace Zorvik {
namespace Sierra {

namespace OptionNames {

using Zorvik::CLI::OptionFlagHidden;
using Zorvik::CLI::OptionFlagNone;
using Zorvik::CLI::OptionSpec;
using Json = nlohmann::json;

// clang-format off
const OptionSpec MinimerSeeds{"seedsize_minimer", {"s1"}, "Number of Seeds in Minimer only Clustering",
    "Number of seeds for minimer-only clustering.", Json(1000), Json(), OptionFlagNone};
const OptionSpec FineSeeds{"seedsize_fine", {"s2"}, "Number of Seeds in DP Clustering",
    "Number of seeds for DP clustering.", Json(1000), Json(), OptionFlagNone};
const OptionSpec PoaCoverage{"poa_coverage", {"poa-cov"}, "Maximum POA coverage",
    "Maximum number of CCS reads used for POA consensus.", Json(10), Json(), OptionFlagNone};
// The default 0 turns splitting off; the constructor rejects only negative values.
const OptionSpec SplitFiles{"split_files", {"split-bam"}, "Split BAM Output",
    "Split BAM output files into at maximum N files; 0 means no splitting", Json(0), Json(),
    OptionFlagNone};
// Hidden options are still parsed and read by the constructor; they are only left out of the
// normal help.
const OptionSpec NoConsensus{"no_consensus", {"no-consensus"}, "No Consensus",
    "Do not create consensus cluster sequences.", Json(false), Json(), OptionFlagHidden};
const OptionSpec NoConsensusMerge{"no_consensus_merge", {"no-consensus-merge"}, "No Consensus Merge",
    "Do not merge consensus cluster sequences.", Json(false), Json(), OptionFlagHidden};
// The value 0 is passed on to ThreadCount like any other request; the constructor does not handle
// it separately.
const OptionSpec NumThreads{"numthreads", {"j", "num-threads"}, "Number of Threads",
    "Number of threads to use, 0 means autodetection.", Json(0), Json(), OptionFlagNone};
const OptionSpec LogFile{"log_file", {"log-file"}, "Log to a File",
    "Log to a file, instead of STDOUT.", Json(""), Json(), OptionFlagNone};
// clang-format on

const Zorvik::CLI::Option& LogLevel()
{
    // A function-local static is built on the first call, and every later call returns a reference
    // to that same Option.
    static const Zorvik::CLI::Option option{"log_level", std::string{"log-level"},
                                            "Set log level.", Json("WARN")};
    return option;
}

}  // namespace OptionNames

// The members are initialised in their declaration order. NumThreads is declared among them but is
// assigned in the body, so until then it holds its default of 1.
SierraSettings::SierraSettings(const Zorvik::CLI::Results& options)
    : CLI{options.InputCommandLine()}
    , InputFiles{options.PositionalArguments()}
    , Verbose{options["verbose"].get<bool>()}
    // A negative seed count wraps to a very large size: take every seed.
    , MinimerSeeds{static_cast<size_t>(options[OptionNames::MinimerSeeds.Id].get<int64_t>())}
    , FineSeeds{static_cast<size_t>(options[OptionNames::FineSeeds.Id].get<int64_t>())}
    , NoConsensus{options[OptionNames::NoConsensus.Id].get<bool>()}
    , NoConsensusMerge{options[OptionNames::NoConsensusMerge.Id].get<bool>()}
    , SplitFiles{Utility::Int32Option(options[OptionNames::SplitFiles.Id], "--split-bam")}
    , PoaCoverage{Utility::Int32Option(options[OptionNames::PoaCoverage.Id], "--poa-cov")}
{
    Utility::AllowCigarMatchOperations();

    // Under a resolved tool contract, the processor count from the contract replaces
    // --num-threads, and the command-line value is not read.
    const int requested =
        options.IsFromRTC()
            ? static_cast<int>(options.NumProcessors())
            : Utility::Int32Option(options[OptionNames::NumThreads.Id], "--num-threads");
    NumThreads = ThreadCount(requested);

    // Zero passes, which means no splitting; only negative counts end the run.
    if (SplitFiles < 0) {
        ZV_LOG_FATAL << "--split-bam has to be a positive number!";
        std::exit(EXIT_FAILURE);
    }
    // Zero passes this check; only a negative coverage ends the run.
    if (PoaCoverage < 0) {
        ZV_LOG_FATAL << "--poa-coverage has to be a positive number!";
        std::exit(EXIT_FAILURE);
    }
    // The clustering takes this many seeds per pass; with none it would never advance.
    if (MinimerSeeds == 0 || FineSeeds == 0) {
        // Only an exact 0 reaches here, because a negative input has already wrapped to a very
        // large size during initialisation.
        ZV_LOG_FATAL << "--s1 and --s2 have to be at least 1!";
        std::exit(EXIT_FAILURE);
    }
}

// The request is passed unchanged, together with this machine's processor count, to
// Utility::ThreadCountFor, which holds every mapping rule.
size_t SierraSettings::ThreadCount(int n)
{
    return Utility::ThreadCountFor(n, Utility::ProcessorCount());
}

Zorvik::CLI::Interface SierraSettings::CreateCLI()
{
    using namespace Zorvik::CLI;
    // The log-level option goes to the shared ToolInterface builder, unlike the tool's own
    // options, which are added below.
    Interface i = Utility::ToolInterface(
        "tavrin_cluster",
        "tavrin3 cluster - cluster FLNC reads and generate unpolished transcripts (FLNC "
        "to UNPOLISHED)",
        OptionNames::LogLevel());

    // Only two positional arguments are declared here, but the run also accepts a third, which it
    // reads as a cluster file.
    i.AddPositionalArguments({
        {"flnc.bam|xml", "Input flnc BAM or ConsensusReadSet XML", "<flnc.bam|xml>"},
        {"unpolished.bam|xml", "Output unpolished BAM or TranscriptSet XML",
         "<unpolished.bam|xml>"},
    });

    i.AddGroup("Clustering",
               {OptionNames::MinimerSeeds.ToOption(), OptionNames::FineSeeds.ToOption(),
                OptionNames::PoaCoverage.ToOption()});
    i.AddGroup("Output", {OptionNames::SplitFiles.ToOption()});
    // These options are added outside any named group, so their help lines are not shown under a
    // heading.
    i.AddOptions({OptionNames::NoConsensus.ToOption(), OptionNames::NoConsensusMerge.ToOption(),
                  OptionNames::NumThreads.ToOption(), OptionNames::LogFile.ToOption()});

    // This task describes the run to a tool-contract runner: one FLNC input dataset and one
    // TranscriptSet output with the default name "unpolished".
    ToolContract::Task task{"tavrin3.tasks.cluster"};
    task.NumProcessors = 0;
    task.IsDistributed = true;
    task.Type = ToolContract::TaskType::Standard;
    task.InputFileTypes = {{"flnc_bam", "FLNC Consensus Sequences",
                            "FLNC Consensus DataSet or .bam file",
                            "Zorvik.DataSet.ConsensusReadSet"}};
    task.OutputFileTypes = {{"transcript_set", "TranscriptSet", "Consensus DataSet and .bam file",
                             "Zorvik.DataSet.TranscriptSet", "unpolished"}};
    i.EnableToolContract({task, ToolContract::Driver{"tavrin3 cluster --resolved-tool-contract"}});
    return i;
}

}  // namespace Sierra
}  // namespace Zorvik
