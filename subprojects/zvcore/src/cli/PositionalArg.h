#ifndef ZVCORE_CLI_POSITIONALARG_H
#define ZVCORE_CLI_POSITIONALARG_H

#include <string>

namespace Zorvik {
namespace CLI {

/// One positional argument as the help text shows it: the name of the
/// argument list, its description, and the syntax of the usage line.
struct PositionalArg
{
    std::string name;
    std::string description;
    std::string syntax;
};

}  // namespace CLI
}  // namespace Zorvik

#endif  // ZVCORE_CLI_POSITIONALARG_H
