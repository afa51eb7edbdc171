/*
 * Defines the polish tool's options and turns parsed command-line results into TangoSettings. The
 * constructor reads each option by its Id and enables CIGAR match operations. Whether the results
 * come from a resolved tool contract decides the thread count and whether FASTA/FASTQ files are
 * written. CreateCLI declares the positional arguments, the tuning and general options, and the
 * tool-contract task with its input and output file types.
 */
#include "tango/TangoSettings.h"

#include "RejectMatchOperations.h"
#include "SettingsValues.h"
#include "ThreadCount.h"
#include "ToolLogger.h"
#include "ToolInterface.h"

namespace Zorvik {
namespace Tango {

namespace OptionNames {

using Zorvik::CLI::OptionFlagNone;
using Zorvik::CLI::OptionSpec;
using Json = nlohmann::json;

// clang-format off
const OptionSpec NumThreads{"numthreads", {"j", "num-threads"}, "Number of Threads",
    "Number of threads to use, 0 means autodetection.", Json(0), Json(), OptionFlagNone};
// The default is an empty string, which the constructor reads back as a std::string.
const OptionSpec LogFile{"log_file", {"log-file"}, "Log to a File",
    "Log to a file, instead of STDOUT.", Json(""), Json(), OptionFlagNone};
// The default 60 matches the Coverage defaults of TangoSettings and WindowJob.
const OptionSpec Coverage{"coverage", {"c", "coverage"}, "Maximum subread coverage",
    "Maximum number of subreads used for polishing.", Json(60), Json(), OptionFlagNone};
// Stored as a JSON double and narrowed to float in the constructor.
const OptionSpec RqCutoff{"rq_cutoff", {"r", "rq-cutoff"}, "RQ cutoff for fastx output",
    "RQ cutoff for fastx output.", Json(0.99), Json(), OptionFlagNone};
// clang-format on

const Zorvik::CLI::Option& LogLevel()
{
    // A function-local static is built on first call, so its construction does not depend on the
    // start-up order of other files' static objects.
    static const Zorvik::CLI::Option option{"log_level", std::string{"log-level"},
                                            "Set log level.", Json("WARN")};
    return option;
}

}  // namespace OptionNames

TangoSettings::TangoSettings(const Zorvik::CLI::Results& options)
    : CLI{options.InputCommandLine()}
    , InputFiles{options.PositionalArguments()}
    , LogFile{options[OptionNames::LogFile.Id].get<std::string>()}
    // On a command line the level is the option's text (WARN by default): the
    // results track a level only when the option was given.
    , LogLevel{Utility::ToolLogLevel(options)}
    , Coverage{Utility::Int32Option(options[OptionNames::Coverage.Id], "--coverage")}
    , Verbose{options["verbose"].get<bool>()}
    , RqCutoff{static_cast<float>(options[OptionNames::RqCutoff.Id].get<double>())}
{
    // Called each time settings are built, before the run reads any records.
    Utility::AllowCigarMatchOperations();

    int requested = 0;
    // Under a resolved tool contract, the contract's processor count sets the threads and no
    // FASTA/FASTQ is written. From a command line, --num-threads decides and the FASTA/FASTQ files
    // are written.
    if (options.IsFromRTC()) {
        requested = static_cast<int>(options.NumProcessors());
        WriteFastx = false;
    } else {
        requested = Utility::Int32Option(options[OptionNames::NumThreads.Id], "--num-threads");
        WriteFastx = true;
    }
    // Example under the header's rule, on 8 processors: 0 gives 8, -2 gives 6, and 20 gives 8.
    NumThreads = ThreadCount(requested);
}

size_t TangoSettings::ThreadCount(int n)
{
    return Utility::ThreadCountFor(n, Utility::ProcessorCount());
}

Zorvik::CLI::Interface TangoSettings::CreateCLI()
{
    using namespace Zorvik::CLI;
    Interface i = Utility::ToolInterface(
        "tavrin_polish",
        "tavrin3 polish - polish transcripts using subreads (UNPOLISHED to POLISHED)",
        OptionNames::LogLevel());

    // The order matters: the runner takes the unpolished input, the subreads and the output as
    // arguments 0, 1 and 2.
    i.AddPositionalArguments({
        {"unpolished.bam|xml", "Input unpolished BAM or TranscriptSet XML",
         "<unpolished.bam|xml>"},
        {"subreads.bam|xml", "Input subread BAM or SubreadSet XML", "<subreads.bam|xml>"},
        {"polished.bam|xml", "Output polished BAM or TranscriptSet XML", "<polished.bam|xml>"},
    });

    // The RQ cutoff and coverage appear under Tuning; the thread count and log file appear as
    // general options.
    i.AddGroup("Tuning", {OptionNames::RqCutoff.ToOption(), OptionNames::Coverage.ToOption()});
    i.AddOptions({OptionNames::NumThreads.ToOption(), OptionNames::LogFile.ToOption()});

    ToolContract::Task task{"tavrin3.tasks.polish"};
    task.NumProcessors = 0;
    task.IsDistributed = true;
    task.Type = ToolContract::TaskType::Standard;
    task.InputFileTypes = {
        {"transcript_set", "TranscriptSet", "Consensus DataSet or .bam file",
         "Zorvik.DataSet.TranscriptSet"},
        {"subread_set", "SubreadSet", "Subreads DataSet or .bam file",
         "Zorvik.DataSet.SubreadSet"},
    };
    // Two outputs: the polished transcript set and the cluster report CSV.
    task.OutputFileTypes = {
        {"transcript_set", "TranscriptSet", "Consensus DataSet or .bam file",
         "Zorvik.DataSet.TranscriptSet", "polished"},
        {"cluster_report", "CSV", "cluster report csv", "Zorvik.FileTypes.csv",
         "polished.cluster_report"},
    };
    i.EnableToolContract({task, ToolContract::Driver{"tavrin3 polish --resolved-tool-contract"}});
    return i;
}

}  // namespace Tango
}  // namespace Zorvik
