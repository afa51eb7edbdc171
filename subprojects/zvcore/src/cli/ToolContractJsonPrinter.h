#ifndef ZVCORE_CLI_TOOLCONTRACTJSONPRINTER_H
#define ZVCORE_CLI_TOOLCONTRACTJSONPRINTER_H

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/Interface.h"
#include "cli/Option.h"

namespace Zorvik {
namespace CLI {
namespace ToolContract {

/// Writes the JSON tool contract by which a workflow engine learns a tool.
class JsonPrinter
{
public:
    /// Pretty form with `indent` spaces per level; compact when negative.
    /// Writes the whole document or, on any failure, nothing.
    static void Print(const Interface& interface, std::ostream& out, int indent = 4);

    /// The document as JSON, without printing it.
    static nlohmann::json Document(const Interface& interface);
};

/// "boolean", "integer", "float", "string", or "choice_" + type when the
/// option has a non-empty list of choices (booleans never take the prefix).
std::string OptionTypeId(const Option& option);

}  // namespace ToolContract
}  // namespace CLI
}  // namespace Zorvik

#endif  // ZVCORE_CLI_TOOLCONTRACTJSONPRINTER_H
