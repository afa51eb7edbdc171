#ifndef TAVRIN3_TOOLREGISTRY_H
#define TAVRIN3_TOOLREGISTRY_H

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "cli/Interface.h"
#include "cli/Run.h"

namespace Zorvik {

/// One tool of the driver.
struct ToolEntry
{
    std::string ApplicationName;
    std::string Description;
    std::string Example;
    CLI::Interface Interface;
    CLI::ResultsHandler Runner;
};

/// The four tools by key, and the order in which the driver lists them.
struct ToolRegistry
{
    std::map<std::string, ToolEntry> Tools;
    std::vector<std::string> ListingOrder;
};

/// Builds the registry; every tool's interface is built here.
ToolRegistry BuildToolRegistry();

/// The driver: dispatches the process's arguments and returns the exit status.
int RunDriver(int argc, char* argv[], const ToolRegistry& registry, std::ostream& out,
              std::ostream& err);

/// The driver's usage text.
std::string DriverUsage(const ToolRegistry& registry);

}  // namespace Zorvik

#endif  // TAVRIN3_TOOLREGISTRY_H
