#ifndef ZVCORE_CLI_OPTION_H
#define ZVCORE_CLI_OPTION_H

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Zorvik {
namespace CLI {

namespace internal {
struct OptionPrivate;
}

/// Bit 0 of an option's flags hides it from the help text.
enum OptionFlags : int
{
    OptionFlagNone = 0,
    OptionFlagHidden = 1
};

/// One command-line option, described as a JSON object with the keys
/// "id", "names", "description", "defaultValue", "choices" and "hidden".
/// The JSON type of "defaultValue" is the option's value type.
///
/// Copies are deep: two options never share one record after a copy.
class Option
{
public:
    Option(std::string id, std::vector<std::string> names, std::string description,
           nlohmann::json defaultValue = nlohmann::json(), nlohmann::json choices = nlohmann::json(),
           int flags = OptionFlagNone);
    Option(std::string id, std::string name, std::string description,
           nlohmann::json defaultValue = nlohmann::json(), nlohmann::json choices = nlohmann::json(),
           int flags = OptionFlagNone);

    Option(const Option& other);
    Option(Option&& other) noexcept;
    Option& operator=(const Option& other);
    Option& operator=(Option&& other) noexcept;
    ~Option();

    /// Read-only access to the option's JSON record.
    const nlohmann::json& Json() const;

    /// Convenience readers of the record's members.
    std::string Id() const;
    std::vector<std::string> Names() const;
    const nlohmann::json& DefaultValue() const;
    const nlohmann::json& Choices() const;
    bool IsHidden() const;

    bool operator==(const Option& other) const;
    bool operator!=(const Option& other) const { return !(*this == other); }

private:
    std::shared_ptr<internal::OptionPrivate> d_;
};

/// A tool's static option record. Besides the option's own fields it carries
/// the display name under which a tool contract shows the option.
struct OptionSpec
{
    OptionSpec(std::string id, std::vector<std::string> names, std::string displayName,
               std::string description, nlohmann::json defaultValue, nlohmann::json choices,
               int flags);

    std::string Id;
    std::vector<std::string> Names;
    std::string DisplayName;
    std::string Description;
    nlohmann::json DefaultValue;
    nlohmann::json Choices;
    int Flags;

    /// Builds the option (the display name stays here); applies the name checks.
    Option ToOption() const;
};

const Option& DefaultHelpOption();
const Option& DefaultLogLevelOption();
const Option& DefaultVerboseOption();
const Option& DefaultVersionOption();

}  // namespace CLI
}  // namespace Zorvik

#endif  // ZVCORE_CLI_OPTION_H
