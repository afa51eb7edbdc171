#ifndef ZVCORE_CLI_RUN_H
#define ZVCORE_CLI_RUN_H

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/Interface.h"
#include "cli/Results.h"

namespace Zorvik {
namespace CLI {

/// A tool's runner: takes the results of one run, returns the exit status.
using ResultsHandler = std::function<int(const Results&)>;

/// Parses the arguments (argv[0] stands for the program name), answers help,
/// version and tool-contract requests, reads a named resolved tool contract,
/// and otherwise calls the handler. Lets every error pass to the caller.
int Run(int argc, char* argv[], const Interface& interface, const ResultsHandler& handler);

int RunWithArguments(const std::vector<std::string>& args, const Interface& interface,
                     const ResultsHandler& handler);

/// The exit status of a run that answered by printing to `out` (help,
/// version, tool contract): 0 once everything printed is written; otherwise,
/// as on a full disk, 1 with an error line on `err`, so that an empty answer
/// never passes for success.
int PrintedAnswerStatus(std::ostream& out, std::ostream& err);

void PrintRunHelp(const Interface& interface, std::ostream& out);
void PrintRunVersion(const Interface& interface, std::ostream& out);

}  // namespace CLI
}  // namespace Zorvik

#endif  // ZVCORE_CLI_RUN_H
