/*
 * Implements the interface's storage behind one private object that copies duplicate whole.
 * Options sit in one vector, and every name of each option maps to its position there, so name
 * lookups reach a record without a scan. Groups hold positions into that same vector, and their
 * titles are kept in the order each group was first used. The help, log level, verbose and version
 * registrations keep a copy in a slot of their own and also join the general list, so their names
 * count toward the duplicate check.
 */
#include "cli/Interface.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "utility/BoundedText.h"

namespace Zorvik {
namespace CLI {

// Owns everything an Interface holds; Interface only forwards to it or edits its fields.
class InterfacePrivate
{
public:
    std::string AppName;
    std::string AppDescription;
    std::string AppVersion;
    std::string AltName;
    std::vector<Option> Options;
    std::vector<PositionalArg> PositionalArgs;
    // Keys are the command-line names, not ids, so a lookup by id goes through FindOption's linear
    // scan instead.
    std::unordered_map<std::string, size_t> NameIndex;
    std::vector<std::string> GroupTitles;
    // The map sorts by title, so display order comes from GroupTitles; the positions index into
    // Options.
    std::map<std::string, std::vector<size_t>> GroupMembers;
    // Set only by EnableToolContract; whether it holds a value is what IsToolContractEnabled
    // reports.
    std::optional<ToolContract::Config> TcConfig;
    std::optional<Option> HelpOption;
    std::optional<Option> LogLevelOption;
    std::optional<Option> VerboseOption;
    std::optional<Option> VersionOption;

    // All names are checked before anything is stored, so a duplicate throws and leaves the
    // interface unchanged.
    void Add(const Option& option, const std::string& group)
    {
        const auto names = option.Names();
        // A name repeated inside one option passes this check, because the index does not hold it
        // yet; the later emplace then keeps a single entry.
        for (const auto& name : names) {
            if (NameIndex.count(name) != 0)
                throw std::runtime_error{"CLI::Interface - duplicate option name:" + name};
        }
        Options.push_back(option);
        // Options only grows, so this index stays valid for NameIndex and GroupMembers.
        const size_t position = Options.size() - 1;
        for (const auto& name : names)
            NameIndex.emplace(name, position);
        auto found = GroupMembers.find(group);
        // A new group's title is appended, which makes Groups() list groups in order of first use.
        if (found == GroupMembers.end()) {
            GroupTitles.push_back(group);
            found = GroupMembers.emplace(group, std::vector<size_t>{}).first;
        }
        found->second.push_back(position);
    }

    // Throws for an unknown name, bounding the name in the message because it can come straight
    // from the user's arguments.
    const Option& OptionByName(const std::string& name) const
    {
        const auto found = NameIndex.find(name);
        if (found == NameIndex.end())
            throw std::runtime_error{"CLI::Interface - unknown option name: " +
                                     Utility::BoundedText(name)};
        // The index was stored by Add, so at() here can only find a valid position.
        return Options.at(found->second);
    }
};

namespace {

// Backs the four built-in accessors, throwing the caller's message when that option was never
// registered.
const Option& Stored(const std::optional<Option>& option, const char* message)
{
    if (!option) throw std::runtime_error{message};
    return *option;
}

// A second registration replaces the earlier copy in the slot.
void Store(std::optional<Option>& slot, const Option& option)
{
    if (slot)
        *slot = option;
    else
        slot.emplace(option);
}

}  // namespace

// The empty-name check runs after the moves; SetApplicationName does not repeat it.
Interface::Interface(std::string appName, std::string appDescription, std::string appVersion)
    : d_{std::make_unique<InterfacePrivate>()}
{
    d_->AppName = std::move(appName);
    d_->AppDescription = std::move(appDescription);
    d_->AppVersion = std::move(appVersion);
    if (d_->AppName.empty())
        throw std::runtime_error{"CLI::Interface - application name must not be empty"};
}

// Deep copy, so edits to the copy never reach other.
Interface::Interface(const Interface& other)
    : d_{std::make_unique<InterfacePrivate>(*other.d_)}
{}

Interface::Interface(Interface&& other) noexcept = default;

Interface& Interface::operator=(const Interface& other)
{
    // Builds a fresh private object from other's, and skips the work when assigning to itself.
    if (this != &other) d_ = std::make_unique<InterfacePrivate>(*other.d_);
    return *this;
}

Interface& Interface::operator=(Interface&& other) noexcept = default;

Interface::~Interface() = default;

const std::string& Interface::ApplicationName() const { return d_->AppName; }
const std::string& Interface::ApplicationDescription() const { return d_->AppDescription; }
const std::string& Interface::ApplicationVersion() const { return d_->AppVersion; }
const std::string& Interface::AlternativeName() const { return d_->AltName; }
const std::vector<Option>& Interface::Options() const { return d_->Options; }
const std::vector<PositionalArg>& Interface::PositionalArguments() const
{
    return d_->PositionalArgs;
}
const std::vector<std::string>& Interface::Groups() const { return d_->GroupTitles; }

// Returns copies in insertion order; at() throws std::out_of_range for a group that was never
// used.
std::vector<Option> Interface::GroupOptions(const std::string& group) const
{
    std::vector<Option> result;
    for (const size_t position : d_->GroupMembers.at(group))
        result.push_back(d_->Options.at(position));
    return result;
}

bool Interface::HasOptionName(const std::string& name) const
{
    return d_->NameIndex.count(name) != 0;
}

// Maps a command-line name to its option's id, e.g. "h" to "help" for the default help option;
// throws for unknown names.
std::string Interface::OptionFor(const std::string& name) const
{
    return d_->OptionByName(name).Id();
}

// A boolean default marks a switch. Option turns a missing default into false, so an option built
// without one takes no value, while "log-level" with default "INFO" does.
bool Interface::TakesValue(const std::string& name) const
{
    return !d_->OptionByName(name).DefaultValue().is_boolean();
}

nlohmann::json Interface::ChoicesFor(const std::string& optionId) const
{
    const Option* option = FindOption(optionId);
    return option == nullptr ? nlohmann::json() : option->Choices();
}

// Compares each record's "id" with optionId in turn; ids are not checked for uniqueness, so the
// first match wins.
const Option* Interface::FindOption(const std::string& optionId) const
{
    for (const auto& option : d_->Options) {
        if (option.Json().at("id") == optionId) return &option;
    }
    return nullptr;
}

bool Interface::HasHelpOption() const { return d_->HelpOption.has_value(); }
bool Interface::HasLogLevelOption() const { return d_->LogLevelOption.has_value(); }
bool Interface::HasVerboseOption() const { return d_->VerboseOption.has_value(); }
bool Interface::HasVersionOption() const { return d_->VersionOption.has_value(); }

const Option& Interface::HelpOption() const
{
    return Stored(d_->HelpOption, "CLI::Interface - help option requested, but not registered");
}

const Option& Interface::LogLevelOption() const
{
    return Stored(d_->LogLevelOption,
                  "CLI::Interface - log level option requested, but not registered");
}

const Option& Interface::VerboseOption() const
{
    return Stored(d_->VerboseOption,
                  "CLI::Interface - verbose option requested, but not registered");
}

const Option& Interface::VersionOption() const
{
    return Stored(d_->VersionOption,
                  "CLI::Interface - version option requested, but not registered");
}

bool Interface::IsToolContractEnabled() const { return d_->TcConfig.has_value(); }

const ToolContract::Config& Interface::ToolContractConfig() const
{
    if (!d_->TcConfig)
        throw std::runtime_error{
            "CLI::Interface - requesting tool contract config for an interface that has not "
            "enabled this feature."};
    return *d_->TcConfig;
}

Interface& Interface::AddOption(const Option& option, const std::string& group)
{
    d_->Add(option, group);
    return *this;
}

// Same group as AddOption's default, so these mix with options added one at a time.
Interface& Interface::AddOptions(const std::vector<Option>& options)
{
    return AddGroup("Options", options);
}

// Options are added one by one, so if one throws, the ones before it stay added.
Interface& Interface::AddGroup(const std::string& group, const std::vector<Option>& options)
{
    for (const auto& option : options)
        d_->Add(option, group);
    return *this;
}

Interface& Interface::AddHelpOption(const Option& option)
{
    Store(d_->HelpOption, option);
    return AddOption(option);
}

Interface& Interface::AddLogLevelOption(const Option& option)
{
    Store(d_->LogLevelOption, option);
    return AddOption(option);
}

Interface& Interface::AddVerboseOption(const Option& option)
{
    Store(d_->VerboseOption, option);
    return AddOption(option);
}

Interface& Interface::AddVersionOption(const Option& option)
{
    Store(d_->VersionOption, option);
    return AddOption(option);
}

Interface& Interface::AddPositionalArguments(const std::vector<PositionalArg>& args)
{
    for (const auto& arg : args)
        AddPositionalArgument(arg);
    return *this;
}

// A positional argument with an empty syntax takes its name as syntax, e.g. name "input" gives
// syntax "input"; no duplicate check is made.
Interface& Interface::AddPositionalArgument(const PositionalArg& arg)
{
    PositionalArg copy = arg;
    if (copy.syntax.empty()) copy.syntax = copy.name;
    d_->PositionalArgs.push_back(std::move(copy));
    return *this;
}

// Adds two options to "Options" before storing the config. A second call throws on the duplicate
// name "emit-tool-contract" and leaves the config as it was.
Interface& Interface::EnableToolContract(const ToolContract::Config& config)
{
    d_->Add(Option{"emit_tc", std::string{"emit-tool-contract"}, "Emit tool contract."}, "Options");
    // The empty-string default makes TakesValue true, so the parser expects a value after this
    // option.
    d_->Add(Option{"rtc_provided", std::string{"resolved-tool-contract"},
                   "Use args from resolved tool contract.", nlohmann::json("")},
            "Options");
    d_->TcConfig.emplace(config);
    return *this;
}

Interface& Interface::SetApplicationName(std::string name)
{
    d_->AppName = std::move(name);
    return *this;
}

Interface& Interface::SetApplicationDescription(std::string description)
{
    d_->AppDescription = std::move(description);
    return *this;
}

Interface& Interface::SetApplicationVersion(std::string version)
{
    d_->AppVersion = std::move(version);
    return *this;
}

Interface& Interface::SetAlternativeName(std::string name)
{
    d_->AltName = std::move(name);
    return *this;
}

}  // namespace CLI
}  // namespace Zorvik
