/*
 * Defines the summarize tool's settings and command-line interface. CreateCLI starts from the
 * shared tool interface, then adds two positional arguments, the log-file option and a
 * tool-contract task. The CharlieSettings constructor then reads the parsed Results of that
 * interface.
 */
#include "charlie/CharlieSettings.h"

#include "ToolLogger.h"
#include "ToolInterface.h"

namespace Zorvik {
namespace Charlie {

namespace OptionNames {

// clang-format off
const Zorvik::CLI::OptionSpec LogFile{"log_file", {"log-file"}, "Log to a File",
    "Log to a file, instead of STDOUT.", nlohmann::json(""), nlohmann::json(),
    Zorvik::CLI::OptionFlagNone};
// clang-format on

const Zorvik::CLI::Option& LogLevel()
{
    // The option is built on the first call and the same object is returned afterwards; its
    // default level is "WARN".
    static const Zorvik::CLI::Option option{"log_level", std::string{"log-level"},
                                            "Set log level.", nlohmann::json("WARN")};
    return option;
}

}  // namespace OptionNames

// LogFile is read with get<std::string>, so its value must be a JSON string. LogLevel comes from
// ToolLogLevel, which prefers a resolved tool contract's level over the option text.
CharlieSettings::CharlieSettings(const Zorvik::CLI::Results& options)
    : CLI{options.InputCommandLine()}
    , InputFiles{options.PositionalArguments()}
    , LogFile{options[OptionNames::LogFile.Id].get<std::string>()}
    , LogLevel{Utility::ToolLogLevel(options)}
{}

Zorvik::CLI::Interface CharlieSettings::CreateCLI()
{
    using namespace Zorvik::CLI;
    Interface i = Utility::ToolInterface(
        "tavrin_summarize",
        "tavrin3 summarize - create barcode overview from transcripts (POLISHED to CSV)",
        OptionNames::LogLevel());

    // These entries describe the arguments for help and usage; they do not decide which file is
    // which.
    i.AddPositionalArguments({
        {"polished.bam|xml", "Input polished BAM or TranscriptSet XML", "<polished.bam|xml>"},
        {"summary.csv", "Output summary CSV", "<summary.csv>"},
    });

    i.AddOptions({OptionNames::LogFile.ToOption()});

    ToolContract::Task task{"tavrin3.tasks.summarize"};
    task.NumProcessors = 0;
    task.IsDistributed = true;
    task.Type = ToolContract::TaskType::Standard;
    // The contract declares a transcript-set input and a barcode-set input, plus one CSV output.
    task.InputFileTypes = {
        {"transcript_set", "TranscriptSet", "Consensus DataSet or .bam file",
         "Zorvik.DataSet.TranscriptSet"},
        {"barcode_set", "BarcodeSet", "Barcode DataSet or .fasta file",
         "Zorvik.DataSet.BarcodeSet"},
    };
    task.OutputFileTypes = {{"csv", "Csv", "Isoform Barcode CSV overview", "Zorvik.FileTypes.csv",
                             "barcode_overview"}};
    // A resolved contract runs this tool again through the driver with "--resolved-tool-contract".
    i.EnableToolContract(
        {task, ToolContract::Driver{"tavrin3 summarize --resolved-tool-contract"}});
    return i;
}

}  // namespace Charlie
}  // namespace Zorvik
