#ifndef TAVRIN3_INDIA_INDIASETTINGS_H
#define TAVRIN3_INDIA_INDIASETTINGS_H

#include <string>
#include <vector>

#include "cli/Interface.h"
#include "cli/Results.h"

namespace Zorvik {
namespace India {

/// The settings of one refine run.
struct IndiaSettings
{
    std::string CLI;
    std::vector<std::string> InputFiles;
    bool Verbose = false;
    bool RequirePolyA = false;

    explicit IndiaSettings(const Zorvik::CLI::Results& options);

    /// The refine tool's command-line interface.
    static Zorvik::CLI::Interface CreateCLI();
};

}  // namespace India
}  // namespace Zorvik

#endif  // TAVRIN3_INDIA_INDIASETTINGS_H
