#ifndef ZVCORE_CLI_RESULTS_H
#define ZVCORE_CLI_RESULTS_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Interface.h"
#include "logging/LogLevel.h"

namespace Zorvik {
namespace CLI {

class ResultsPrivate;

/// What one tool run was given: option values by id (JSON values of each
/// option's default type), positional arguments, the argument list, and the
/// settings that a resolved tool contract supplies.
class Results
{
public:
    explicit Results(const Interface& interface);
    Results(const Interface& interface, std::vector<std::string> inputCommandLine);
    Results(const Results& other);
    Results(Results&& other) noexcept;
    Results& operator=(const Results& other);
    Results& operator=(Results&& other) noexcept;
    ~Results();

    // reading
    nlohmann::json& operator[](const std::string& optionId);
    const nlohmann::json& operator[](const std::string& optionId) const;
    std::string InputCommandLine() const;
    std::vector<std::string> PositionalArguments() const;
    Logging::LogLevel LogLevel() const;
    bool IsFromRTC() const;
    uint16_t NumProcessors() const;
    const Interface& SourceInterface() const;
    /// The ids, in ascending byte order, that hold a value (not null) but
    /// name no option of the interface: values a resolved tool contract gave
    /// for options this tool does not have, which nothing reads.
    std::vector<std::string> UnknownOptionIds() const;
    /// Every text the run was given, whatever became of it: each argument
    /// of the command line after the tool's name, with the value of an
    /// option written as "--name=value" or "-xvalue" on its own, and for a
    /// run from a resolved tool contract every string of that document at
    /// any depth, keys included. A tool never takes one of them for a file
    /// of its own to remove.
    const std::vector<std::string>& GivenTexts() const;

    // writing
    Results& RegisterOptionValue(const std::string& optionId, const nlohmann::json& value);
    Results& RegisterOptionValueString(const std::string& optionId, const std::string& text);
    Results& RegisterSwitch(const std::string& optionId);
    Results& RegisterPositionalArg(std::string arg);
    Results& AddGivenText(std::string text);
    Results& SetLogLevel(Logging::LogLevel level);
    Results& SetFromRTC(bool fromRtc);
    Results& SetNumProcessors(uint16_t nproc);

private:
    std::unique_ptr<ResultsPrivate> d_;
};

}  // namespace CLI
}  // namespace Zorvik

#endif  // ZVCORE_CLI_RESULTS_H
