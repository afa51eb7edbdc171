/*
 * Builds and checks an option's JSON record once, at construction, and afterwards only reads it.
 * The id must be non-empty and every name must pass the name rules before a record exists. Copies
 * allocate a new record, so options never alias each other. The built-in help, log level, verbose
 * and version options are function-local statics handed out by reference.
 */
#include "cli/Option.h"

#include <stdexcept>
#include <utility>

namespace Zorvik {
namespace CLI {

namespace internal {

// Held through a shared_ptr, but the copy operations always deep-copy, so ownership passes only by
// move.
struct OptionPrivate
{
    nlohmann::json Record;
};

}  // namespace internal

namespace {

// Names are given without dashes: "-v" or "/v" fail, and "a=b" fails because the parser splits
// values at '='.
void CheckName(const std::string& name)
{
    if (name.empty()) throw std::runtime_error{"CLI::Option: options cannot be empty"};
    if (name.front() == '-') throw std::runtime_error{"CLI::Option: options cannot start with '-'"};
    if (name.front() == '/') throw std::runtime_error{"CLI::Option: options cannot start with '/'"};
    if (name.find('=') != std::string::npos)
        throw std::runtime_error{"CLI::Option: options cannot contain an '='"};
}

// Id and names are checked before any field is written; the description may be empty.
nlohmann::json BuildRecord(const std::string& id, const std::vector<std::string>& names,
                           const std::string& description, const nlohmann::json& defaultValue,
                           const nlohmann::json& choices, int flags)
{
    nlohmann::json record = nlohmann::json::object();
    if (id.empty()) throw std::runtime_error{"CLI::Option: options must have at non-empty ID"};
    if (names.empty()) throw std::runtime_error{"CLI::Option: options must have at least one name"};
    for (const auto& name : names)
        CheckName(name);

    record["id"] = id;
    record["names"] = names;
    record["description"] = description;
    // A missing default becomes false, which makes the option a switch in Interface::TakesValue.
    record["defaultValue"] = defaultValue.is_null() ? nlohmann::json(false) : defaultValue;
    // Choices are kept only as a non-empty array; [] or a lone string are stored as null.
    const bool hasChoices = choices.is_array() && !choices.empty();
    record["choices"] = hasChoices ? choices : nlohmann::json();
    // Only the hidden bit of flags is kept; other bits are dropped.
    record["hidden"] = (flags & OptionFlagHidden) != 0;
    return record;
}

}  // namespace

Option::Option(std::string id, std::vector<std::string> names, std::string description,
               nlohmann::json defaultValue, nlohmann::json choices, int flags)
    : d_{std::make_shared<internal::OptionPrivate>()}
{
    d_->Record = BuildRecord(id, names, description, defaultValue, choices, flags);
}

// Delegates with a one-element name list, so the same checks apply.
Option::Option(std::string id, std::string name, std::string description,
               nlohmann::json defaultValue, nlohmann::json choices, int flags)
    : Option{std::move(id), std::vector<std::string>{std::move(name)}, std::move(description),
             std::move(defaultValue), std::move(choices), flags}
{}

// Copies other's record into a new private object.
Option::Option(const Option& other) : d_{std::make_shared<internal::OptionPrivate>(*other.d_)} {}

Option::Option(Option&& other) noexcept = default;

// Reuses its own record when it has one; after a move d_ is null, so a new private object is
// allocated.
Option& Option::operator=(const Option& other)
{
    if (this != &other) {
        if (d_)
            d_->Record = other.d_->Record;
        else
            d_ = std::make_shared<internal::OptionPrivate>(*other.d_);
    }
    return *this;
}

Option& Option::operator=(Option&& other) noexcept = default;

Option::~Option() = default;

const nlohmann::json& Option::Json() const { return d_->Record; }

// Each call converts from JSON, returning a fresh string.
std::string Option::Id() const { return d_->Record.at("id").get<std::string>(); }

// Returns a fresh vector on every call; the order is the order given at construction.
std::vector<std::string> Option::Names() const
{
    return d_->Record.at("names").get<std::vector<std::string>>();
}

const nlohmann::json& Option::DefaultValue() const { return d_->Record.at("defaultValue"); }

const nlohmann::json& Option::Choices() const { return d_->Record.at("choices"); }

bool Option::IsHidden() const { return d_->Record.at("hidden").get<bool>(); }

// Compares whole records, so description, choices and the hidden flag all count, not just the id.
bool Option::operator==(const Option& other) const { return d_->Record == other.d_->Record; }

OptionSpec::OptionSpec(std::string id, std::vector<std::string> names, std::string displayName,
                       std::string description, nlohmann::json defaultValue,
                       nlohmann::json choices, int flags)
    : Id{std::move(id)}
    , Names{std::move(names)}
    , DisplayName{std::move(displayName)}
    , Description{std::move(description)}
    , DefaultValue(std::move(defaultValue))
    , Choices(std::move(choices))
    , Flags{flags}
{}

// The display name is dropped, and the name checks throw here if a spec breaks them.
Option OptionSpec::ToOption() const
{
    return Option{Id, Names, Description, DefaultValue, Choices, Flags};
}

// The built-ins are function-local statics so that the tools' own static
// option tables, built in other translation units, can use them safely.
const Option& DefaultHelpOption()
{
    // No default, so it is a switch answering to "-h" and "--help".
    static const Option option{"help", std::vector<std::string>{"h", "help"}, "Output this help."};
    return option;
}

const Option& DefaultLogLevelOption()
{
    // The string default makes this option take a value, e.g. "--log-level DEBUG".
    static const Option option{"log_level", std::vector<std::string>{"log-level", "logLevel"},
                               "Set log level.", nlohmann::json("INFO")};
    return option;
}

const Option& DefaultVerboseOption()
{
    static const Option option{"verbose", std::vector<std::string>{"v", "verbose"},
                               "Use verbose output."};
    return option;
}

const Option& DefaultVersionOption()
{
    // A single long name, so only "--version" reaches it.
    static const Option option{"version", std::string{"version"}, "Output version info."};
    return option;
}

}  // namespace CLI
}  // namespace Zorvik
