/*
 * Builds the driver's table of four tools, each with its interface and runner, and dispatches the
 * process's command line. RunDriver answers help and version requests itself, first at driver
 * level and then per tool, rewriting the tool's application name to "tavrin3 <key>". Any other
 * command line goes to CLI::Run with the tool key in the program-name position. DriverUsage lists
 * the tools in ListingOrder, with their descriptions and examples.
 */
#include "ToolRegistry.h"

#include <exception>
#include <iomanip>
#include <sstream>

#include "Version.h"
#include "charlie/CharlieSettings.h"
#include "charlie/CharlieWorkflow.h"
#include "cli/Help.h"
#include "cli/Run.h"
#include "india/IndiaSettings.h"
#include "india/IndiaWorkflow.h"
#include "sierra/SierraSettings.h"
#include "sierra/SierraWorkflow.h"
#include "tango/TangoSettings.h"
#include "tango/TangoWorkflow.h"
#include "utility/BoundedText.h"

namespace Zorvik {

namespace {

// Puts the driver's command ("tavrin3 refine") where the tool's interface
// names itself (tavrin_refine).
std::string WithDriverName(std::string text, const ToolEntry& entry, const std::string& key)
{
    // Only the first occurrence is replaced: "tavrin_refine" becomes "tavrin3 refine", and any
    // later occurrence stays unchanged.
    const size_t found = text.find(entry.ApplicationName);
    if (found != std::string::npos)
        text.replace(found, entry.ApplicationName.size(), "tavrin3 " + key);
    return text;
}

void PrintToolUsage(const ToolEntry& entry, const std::string& key, std::ostream& out)
{
    std::ostringstream help;
    // The help text is rendered into a string first so the name can be swapped before anything
    // reaches `out`.
    CLI::PrintHelp(entry.Interface, help);
    out << WithDriverName(help.str(), entry, key);
    out.flush();
}

void PrintToolVersion(const ToolEntry& entry, const std::string& key, std::ostream& out)
{
    std::ostringstream version;
    CLI::PrintVersion(entry.Interface, version);
    out << WithDriverName(version.str(), entry, key);
    out.flush();
}

}  // namespace

ToolRegistry BuildToolRegistry()
{
    ToolRegistry registry;
    // emplace keeps an existing entry on a duplicate key, so each tool key must be distinct.
    registry.Tools.emplace(
        "refine",
        ToolEntry{"tavrin_refine", "Remove concatemers and optionally poly-A tails (FL to FLNC)",
                  "movie.consensusreadset.xml primers.barcodeset.xml movie.flnc.bam",
                  India::IndiaSettings::CreateCLI(), &India::IndiaWorkflow::Runner});
    registry.Tools.emplace(
        "cluster",
        ToolEntry{"tavrin_cluster",
                  "Cluster FLNC reads and generate unpolished transcripts (FLNC to UNPOLISHED)",
                  "movie.flnc.bam unpolished.bam", Sierra::SierraSettings::CreateCLI(),
                  &Sierra::SierraWorkflow::Runner});
    registry.Tools.emplace(
        "polish",
        ToolEntry{"tavrin_polish", "Polish transcripts using subreads (UNPOLISHED to POLISHED)",
                  "unpolished.bam movie.subreadset.xml polished.bam",
                  Tango::TangoSettings::CreateCLI(), &Tango::TangoWorkflow::Runner});
    registry.Tools.emplace(
        "summarize",
        ToolEntry{"tavrin_summarize", "Create barcode overview from transcripts (POLISHED to CSV)",
                  "polished.bam summary.csv", Charlie::CharlieSettings::CreateCLI(),
                  &Charlie::CharlieWorkflow::Runner});
    // Every key listed here must exist in Tools, because DriverUsage looks keys up with at(),
    // which throws std::out_of_range on a missing key.
    registry.ListingOrder = {"refine", "cluster", "polish", "summarize"};
    return registry;
}

std::string DriverUsage(const ToolRegistry& registry)
{
    std::ostringstream out;
    out << "tavrin3 - De Novo Transcript Reconstruction\n"
           "\n"
           "Usage:\n"
           "  tavrin3 <tool>\n"
           "\n"
           "Options:\n"
           "  -h, --help   Output this help.\n"
           "  --version    Output version info.\n"
           "\n"
           "Tools:\n";
    for (const auto& key : registry.ListingOrder)
        out << "    " << std::left << std::setw(11) << key << registry.Tools.at(key).Description
            << '\n';
    out << "\nExamples:\n";
    for (const auto& key : registry.ListingOrder)
        out << "  tavrin3 " << key << ' ' << registry.Tools.at(key).Example << '\n';
    out << "\n"
           "Typical workflow:\n"
           "   1. Generate consensus sequences from your raw subread data\n"
           "      $ kelvo movie.subreads.bam movie.ccs.bam --noPolish --minPasses 1\n"
           "\n"
           "   2. Generate full-length reads by primer removal and demultiplexing\n"
           "      $ cat primers.fasta\n"
           "        >primer_5p\n"
           "        AAGCAGTGGTATCAACGCAGAGTACATGGGG\n"
           "        >primer_3p\n"
           "        AAGCAGTGGTATCAACGCAGAGTAC\n"
           "      $ rivak movie.ccs.bam primers.fasta movie.fl.bam --tavrin --no-zqi\n"
           "\n"
           "   3. Remove noise from FL reads\n"
           "      $ tavrin3 refine movie.fl.P5--P3.bam primers.fasta movie.flnc.bam\n"
           "\n"
           "   4. Cluster consensus sequences to generate unpolished transcripts\n"
           "      $ tavrin3 cluster movie.flnc.bam unpolished.bam --verbose\n"
           "\n"
           "   5. Polish transcripts using subreads\n"
           "      $ tavrin3 polish unpolished.bam movie.subreads.bam polished.bam\n";
    return out.str();
}

int RunDriver(int argc, char* argv[], const ToolRegistry& registry, std::ostream& out,
              std::ostream& err)
{
    // The status of every printed answer comes from CLI::PrintedAnswerStatus on the two streams.
    if (argc <= 1) {
        out << DriverUsage(registry);
        return CLI::PrintedAnswerStatus(out, err);
    }
    const std::string first = argv[1];
    // "-v" and "--version" count as driver options only when they stand alone; "tavrin3 -v x"
    // reaches the tool lookup and fails as an unknown tool.
    if (argc == 2 && (first == "-v" || first == "--version")) {
        out << "tavrin3 " << ProgramVersion() << " (commit " << ProgramCommit() << ")\n";
        return CLI::PrintedAnswerStatus(out, err);
    }
    if (argc == 2 && (first == "-h" || first == "--help")) {
        out << DriverUsage(registry);
        return CLI::PrintedAnswerStatus(out, err);
    }

    const auto found = registry.Tools.find(first);
    if (found == registry.Tools.end()) {
        // The unknown name is passed through BoundedText before it is printed.
        err << "ERROR: Unknown tool " << Utility::BoundedText(first) << '\n';
        return 1;
    }
    const ToolEntry& entry = found->second;

    // A help or "--version" argument anywhere after the tool key wins before the tool's parser
    // runs, even when it is the value of another option. "-v" is not checked here and goes on to
    // the tool.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            PrintToolUsage(entry, first, out);
            return CLI::PrintedAnswerStatus(out, err);
        }
        if (arg == "--version") {
            PrintToolVersion(entry, first, out);
            return CLI::PrintedAnswerStatus(out, err);
        }
    }
    // A bare tool key prints that tool's usage instead of running it with no arguments.
    if (argc == 2) {
        PrintToolUsage(entry, first, out);
        return CLI::PrintedAnswerStatus(out, err);
    }

    try {
        // argv + 1 puts the tool key where the parser expects the program name.
        return CLI::Run(argc - 1, argv + 1, entry.Interface, entry.Runner);
    } catch (const std::exception& e) {
        // `out` is flushed before the error so earlier output appears first; no line end is added
        // after e.what().
        out.flush();
        err << "ERROR: " << e.what();
        err.flush();
        return 1;
    }
}

}  // namespace Zorvik
