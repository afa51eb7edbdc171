/*
 * Declares one tool's command-line description: reading accessors, plus adders and setters that
 * return the interface itself so calls can be chained. All state sits behind a pointer to a
 * private object defined in the source file, which keeps the header down to a forward declaration.
 */
#ifndef ZVCORE_CLI_INTERFACE_H
#define ZVCORE_CLI_INTERFACE_H

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Option.h"
#include "cli/PositionalArg.h"
#include "cli/ToolContractConfig.h"

namespace Zorvik {
namespace CLI {

// Defined only in the source file; the header needs just this name for the pointer.
class InterfacePrivate;

/// The complete command-line description of one tool. A value type: copies
/// share nothing with their source.
class Interface
{
public:
    // Throws when appName is empty.
    Interface(std::string appName, std::string appDescription = std::string{},
              std::string appVersion = std::string{});
    Interface(const Interface& other);
    // A moved-from interface holds a null pointer and is left only to be assigned or destroyed.
    Interface(Interface&& other) noexcept;
    Interface& operator=(const Interface& other);
    Interface& operator=(Interface&& other) noexcept;
    ~Interface();

    // reading
    const std::string& ApplicationName() const;
    const std::string& ApplicationDescription() const;
    const std::string& ApplicationVersion() const;
    const std::string& AlternativeName() const;
    const std::vector<Option>& Options() const;
    const std::vector<PositionalArg>& PositionalArguments() const;
    const std::vector<std::string>& Groups() const;
    // Returns copies; throws for a group no option was added to.
    std::vector<Option> GroupOptions(const std::string& group) const;
    bool HasOptionName(const std::string& name) const;
    // Takes a command-line name such as "h", not an id, and throws when no option has it.
    std::string OptionFor(const std::string& name) const;
    bool TakesValue(const std::string& name) const;
    // Looks up by id; yields null JSON when no option has that id or the option has no choices.
    nlohmann::json ChoicesFor(const std::string& optionId) const;
    /// The first option whose id is optionId; null when none has it.
    const Option* FindOption(const std::string& optionId) const;

    bool HasHelpOption() const;
    bool HasLogLevelOption() const;
    bool HasVerboseOption() const;
    bool HasVersionOption() const;
    // Each of these throws unless the matching Add...Option call was made first.
    const Option& HelpOption() const;
    const Option& LogLevelOption() const;
    const Option& VerboseOption() const;
    const Option& VersionOption() const;

    bool IsToolContractEnabled() const;
    // Throws unless EnableToolContract has been called.
    const ToolContract::Config& ToolContractConfig() const;

    // changing
    Interface& AddOption(const Option& option, const std::string& group = "Options");
    Interface& AddOptions(const std::vector<Option>& options);
    Interface& AddGroup(const std::string& group, const std::vector<Option>& options);
    Interface& AddHelpOption(const Option& option);
    Interface& AddLogLevelOption(const Option& option);
    Interface& AddVerboseOption(const Option& option);
    Interface& AddVersionOption(const Option& option);
    Interface& AddPositionalArguments(const std::vector<PositionalArg>& args);
    Interface& AddPositionalArgument(const PositionalArg& arg);
    Interface& EnableToolContract(const ToolContract::Config& config);

    Interface& SetApplicationName(std::string name);
    Interface& SetApplicationDescription(std::string description);
    Interface& SetApplicationVersion(std::string version);
    Interface& SetAlternativeName(std::string name);

private:
    // Never shared: copy construction and copy assignment each build a new private object.
    std::unique_ptr<InterfacePrivate> d_;
};

}  // namespace CLI
}  // namespace Zorvik

#endif  // ZVCORE_CLI_INTERFACE_H
