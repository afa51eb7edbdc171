/*
 * Defines the refine tool's option specs, builds its command-line interface and tool-contract
 * task, and turns parsed results into IndiaSettings. The settings constructor takes the command
 * line, positional arguments and verbose flag from the results. It reads the poly(A) requirement
 * from the hidden tool-contract option when the results come from a resolved tool contract, and
 * from the plain flag otherwise. CreateCLI registers the three positional arguments, both poly(A)
 * options and the log-file option, then describes a task whose input and output types match those
 * arguments.
 */
#include "india/IndiaSettings.h"

#include "RejectMatchOperations.h"
#include "ToolInterface.h"

namespace Zorvik {
namespace India {

namespace OptionNames {

// clang-format off
const Zorvik::CLI::OptionSpec RequirePolyA{
    "require_polya",
    {"require-polya"},
    "Require and Trim Poly(A) Tail",
    "Require FL reads to have a poly(A) tail and remove it.",
    nlohmann::json(false),
    nlohmann::json(),
    Zorvik::CLI::OptionFlagNone};

// The tool-contract twin of require_polya: a workflow engine gets a tail
// requirement by default.
const Zorvik::CLI::OptionSpec RequirePolyATc{
    "require_polya_tc",
    {"require-polya-tc"},
    "Require and Trim Poly(A) Tail",
    "Require FL reads to have a poly(A) tail and remove it.",
    nlohmann::json(true),
    nlohmann::json(),
    Zorvik::CLI::OptionFlagHidden};

const Zorvik::CLI::OptionSpec LogFile{
    "log_file",
    {"log-file"},
    "Log to a File",
    "Log to a file, instead of STDOUT.",
    nlohmann::json(""),
    nlohmann::json(),
    Zorvik::CLI::OptionFlagNone};
// clang-format on

const Zorvik::CLI::Option& LogLevel()
{
    // A function-local static, so the option is built once on first call and the returned
    // reference stays valid for the rest of the program; its default level is WARN.
    static const Zorvik::CLI::Option option{"log_level", std::string{"log-level"},
                                            "Set log level.", nlohmann::json("WARN")};
    return option;
}

}  // namespace OptionNames

IndiaSettings::IndiaSettings(const Zorvik::CLI::Results& options)
    : CLI{options.InputCommandLine()}
    , InputFiles{options.PositionalArguments()}
    , Verbose{options["verbose"].get<bool>()}
{
    // Runs on every construction, and Runner builds the settings before any input is read.
    Utility::AllowCigarMatchOperations();
    // The two options default differently, false on the command line and true through a tool
    // contract, so a contract run that sets nothing requires and trims a tail.
    RequirePolyA = options.IsFromRTC() ? options[OptionNames::RequirePolyATc.Id].get<bool>()
                                       : options[OptionNames::RequirePolyA.Id].get<bool>();
}

Zorvik::CLI::Interface IndiaSettings::CreateCLI()
{
    using namespace Zorvik::CLI;
    Interface i = Utility::ToolInterface(
        "tavrin_refine",
        "tavrin3 refine - remove polyA and concatemers from FL reads and generate FLNC "
        "transcripts (FL to FLNC)",
        OptionNames::LogLevel());

    // The order matters: ParsePositionalArgs reads index 0 as reads, 1 as primers and 2 as output.
    i.AddPositionalArguments({
        {"ccs.demux.bam|xml", "Input demuxed ccs BAM or ConsensusReadSet XML", "<ccs.demux.bam|xml>"},
        {"primer.fasta|xml", "Input primer FASTA or BarcodeSet XML", "<primer.fasta|xml>"},
        {"flnc.bam|xml", "Output flnc BAM or ConsensusReadSet XML", "<flnc.bam|xml>"},
    });

    // Both options are registered so either id resolves; the tool-contract one carries the hidden
    // flag.
    i.AddGroup("Preprocessing",
               {OptionNames::RequirePolyA.ToOption(), OptionNames::RequirePolyATc.ToOption()});
    i.AddOptions({OptionNames::LogFile.ToOption()});

    ToolContract::Task task{"tavrin3.tasks.refine"};
    task.NumProcessors = 0;
    task.IsDistributed = true;
    task.Type = ToolContract::TaskType::Standard;
    // Only the tool-contract id is exposed to the task, and that id is the one the constructor
    // reads when IsFromRTC is true.
    task.Options[OptionNames::RequirePolyATc.Id] = OptionNames::RequirePolyATc.DisplayName;
    task.InputFileTypes = {
        {"consensus_readset", "ConsensusReadSet", "Consensus DataSet or .bam file",
         "Zorvik.DataSet.ConsensusReadSet"},
        {"primer_barcode_set", "BarcodeSet", "Tavrin Primers in BarcodeSet or .fasta file",
         "Zorvik.DataSet.BarcodeSet"},
    };
    task.OutputFileTypes = {
        {"flnc_consensus_readset", "FLNC ConsensusReadSet", "Consensus DataSet file",
         "Zorvik.DataSet.ConsensusReadSet", "flnc"},
        {"flnc_bam", "FLNC Consensus Sequences", "Consensus .bam file", "Zorvik.FileTypes.bam",
         "flnc"},
        {"filter_summary", "Filtering Summary", "Filtering Summary in JSON",
         "Zorvik.FileTypes.json", "flnc.filter_summary"},
        {"report_csv", "FLNC report", "FLNC report in CSV", "Zorvik.FileTypes.csv",
         "flnc.report"},
    };
    // The driver re-invokes refine with --resolved-tool-contract, and those runs take the
    // IsFromRTC branch above.
    i.EnableToolContract({task, ToolContract::Driver{"tavrin3 refine --resolved-tool-contract"}});
    return i;
}

}  // namespace India
}  // namespace Zorvik
