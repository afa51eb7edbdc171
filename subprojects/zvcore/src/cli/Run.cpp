#include "cli/Run.h"

#include <fstream>
#include <iostream>
#include <stdexcept>

#include "cli/Help.h"
#include "cli/Parser.h"
#include "cli/ResolvedToolContract.h"
#include "cli/ToolContractJsonPrinter.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace CLI {

namespace {

// A contract that was named but cannot be used must stop the run: silently
// running on the command line instead would do something nobody asked for.
Results ReadResolvedToolContract(const Interface& interface, const std::string& path)
{
    ResolvedToolContract reader{interface};
    std::ifstream in{path};
    if (!in)
        throw std::runtime_error{"CLI::Run - could not open resolved tool contract: " +
                                 Utility::QuotedPath(path)};
    try {
        return reader.Parse(in);
    } catch (const nlohmann::json::exception& e) {
        // The JSON library's message quotes what it read last, which may be
        // the rest of the file.
        throw std::runtime_error{"CLI::Run - invalid resolved tool contract " +
                                 Utility::QuotedPath(path) + ": " + Utility::BoundedText(e.what())};
    } catch (const std::exception& e) {
        throw std::runtime_error{"CLI::Run - invalid resolved tool contract " +
                                 Utility::QuotedPath(path) + ": " + e.what()};
    }
}

}  // namespace

int Run(int argc, char* argv[], const Interface& interface, const ResultsHandler& handler)
{
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.emplace_back(argv[i]);
    return RunWithArguments(args, interface, handler);
}

int RunWithArguments(const std::vector<std::string>& args, const Interface& interface,
                     const ResultsHandler& handler)
{
    Parser parser{interface};
    const Results results = parser.Parse(args);

    if (interface.HasHelpOption() && results[interface.HelpOption().Id()].get<bool>()) {
        PrintHelp(interface, std::cout);
        return PrintedAnswerStatus(std::cout, std::cerr);
    }
    if (interface.HasVersionOption() && results[interface.VersionOption().Id()].get<bool>()) {
        PrintVersion(interface, std::cout);
        return PrintedAnswerStatus(std::cout, std::cerr);
    }
    if (interface.IsToolContractEnabled()) {
        if (results["emit_tc"].get<bool>()) {
            ToolContract::JsonPrinter::Print(interface, std::cout, 4);
            return PrintedAnswerStatus(std::cout, std::cerr);
        }
        const std::string rtcPath = results["rtc_provided"].get<std::string>();
        if (!rtcPath.empty()) {
            Results resolved = ReadResolvedToolContract(interface, rtcPath);
            // The results name the contract they came from, as a command
            // line's do.
            resolved.RegisterOptionValue("rtc_provided", rtcPath);
            // The command line's texts stay given texts of the run, though
            // the contract's results replace what they set: the contract
            // and whatever else the command line names are files the run
            // must leave alone.
            for (const std::string& text : results.GivenTexts())
                resolved.AddGivenText(text);
            return handler(resolved);
        }
    }
    return handler(results);
}

int PrintedAnswerStatus(std::ostream& out, std::ostream& err)
{
    out.flush();
    if (out) return 0;
    err << "ERROR: could not write to standard output\n";
    err.flush();
    return 1;
}

void PrintRunHelp(const Interface& interface, std::ostream& out) { PrintHelp(interface, out); }

void PrintRunVersion(const Interface& interface, std::ostream& out)
{
    PrintVersion(interface, out);
}

}  // namespace CLI
}  // namespace Zorvik
