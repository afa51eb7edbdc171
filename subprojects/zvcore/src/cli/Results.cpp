/*
 * Records what one tool run was given, in a private part that each Results owns through d_. The
 * constructor fills every option id with its default value, and the type of that default later
 * decides how RegisterOptionValueString converts a text: through ToSigned, ToUnsigned or ToFloat,
 * whose failures all end in InvalidValue. RegisterOptionValue is the one place where a value is
 * checked against its choices and where the log-level option updates Level. A run from a resolved
 * tool contract must call SetFromRTC(true) before NumProcessors may be read.
 */
#include "cli/Results.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "utility/BoundedText.h"

namespace Zorvik {
namespace CLI {

class ResultsPrivate
{
public:
    ResultsPrivate(const Interface& iface, std::vector<std::string> commandLine)
        : Iface{iface}, CommandLine{std::move(commandLine)}
    {}

    Interface Iface;
    std::vector<std::string> CommandLine;
    // Mutable because the const operator[] indexes it too: nlohmann's operator[] on an object
    // inserts null for an id it lacks, which is why UnknownOptionIds skips null entries.
    mutable nlohmann::json Values = nlohmann::json::object();
    std::vector<std::string> Positionals;
    std::vector<std::string> GivenTexts;
    Logging::LogLevel Level = Logging::LogLevel::INFO;
    bool FromRtc = false;
    uint16_t Nproc = 1;
};

namespace {

// The option as the user wrote it ("-j,--num-threads"), falling back to the id.
std::string OptionLabel(const Interface& iface, const std::string& id)
{
    // Matches by the id in the option's JSON; an option named "j" and "num-threads" yields
    // "-j,--num-threads", one-letter names taking a single dash.
    for (const auto& option : iface.Options()) {
        if (option.Json().at("id") != id) continue;
        std::string label;
        for (const auto& name : option.Names()) {
            if (!label.empty()) label += ',';
            label += (name.size() == 1 ? "-" : "--") + name;
        }
        return label;
    }
    return id;
}

[[noreturn]] void InvalidValue(const Interface& iface, const std::string& id,
                               const std::string& text, const std::string& problem)
{
    // The offending text goes through Utility::BoundedText before it joins the message, while the
    // label comes from the interface as it is.
    throw std::runtime_error{"Zorvik::CLI::Results - invalid value for option " +
                             OptionLabel(iface, id) + ": \"" + Utility::BoundedText(text) +
                             "\" " + problem};
}

// Leading white space is skipped, as the C library's conversions do; a text
// that holds no number, or anything after the number, is refused.
char FirstNonBlank(const std::string& text)
{
    for (const char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) return c;
    }
    return '\0';
}

nlohmann::json ToSigned(const Interface& iface, const std::string& id, const std::string& text)
{
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The syntax check comes before the range check: "abc" leaves end at the start, while "12abc"
    // and "12 " leave trailing characters, and all three are refused as not an integer;
    // "99999999999999999999" parses fully and then fails with ERANGE.
    if (end == text.c_str() || *end != '\0') InvalidValue(iface, id, text, "is not an integer");
    if (errno == ERANGE) InvalidValue(iface, id, text, "is out of range");
    return nlohmann::json(static_cast<int64_t>(value));
}

nlohmann::json ToUnsigned(const Interface& iface, const std::string& id, const std::string& text)
{
    // strtoull would turn "-1" into the largest value instead of refusing it.
    if (FirstNonBlank(text) == '-') InvalidValue(iface, id, text, "is not an unsigned integer");
    errno = 0;
    char* end = nullptr;
    // Because the minus check looks past leading blanks, " -1" is refused as well, while "+5"
    // passes as 5.
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0')
        InvalidValue(iface, id, text, "is not an unsigned integer");
    if (errno == ERANGE) InvalidValue(iface, id, text, "is out of range");
    return nlohmann::json(static_cast<uint64_t>(value));
}

nlohmann::json ToFloat(const Interface& iface, const std::string& id, const std::string& text)
{
    errno = 0;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0') InvalidValue(iface, id, text, "is not a number");
    // Refuses "inf" and "nan", and also an overflow such as "1e40", for which strtof returns
    // infinity and so fails here before the range test.
    if (!std::isfinite(value)) InvalidValue(iface, id, text, "is not a finite number");
    // An underflow such as "1e-50" also sets ERANGE, but its magnitude is at most 1, so it passes
    // and is stored as that tiny or zero value.
    if (errno == ERANGE && std::fabs(value) > 1.0f) InvalidValue(iface, id, text, "is out of range");
    return nlohmann::json(static_cast<double>(value));
}

}  // namespace

Results::Results(const Interface& interface) : Results{interface, std::vector<std::string>{}} {}

Results::Results(const Interface& interface, std::vector<std::string> inputCommandLine)
    : d_{std::make_unique<ResultsPrivate>(interface, std::move(inputCommandLine))}
{
    // Each option id starts with its default, which fixes the type that RegisterOptionValueString
    // converts to.
    for (const auto& option : d_->Iface.Options())
        d_->Values[option.Id()] = option.DefaultValue();
}

Results::Results(const Results& other) : d_{std::make_unique<ResultsPrivate>(*other.d_)} {}

// The moved-from Results has no private part left and may only be assigned to or destroyed.
Results::Results(Results&& other) noexcept = default;

Results& Results::operator=(const Results& other)
{
    if (this != &other) d_ = std::make_unique<ResultsPrivate>(*other.d_);
    return *this;
}

Results& Results::operator=(Results&& other) noexcept = default;

Results::~Results() = default;

nlohmann::json& Results::operator[](const std::string& optionId) { return d_->Values[optionId]; }

const nlohmann::json& Results::operator[](const std::string& optionId) const
{
    return d_->Values[optionId];
}

std::string Results::InputCommandLine() const
{
    // Joined with single spaces and no quoting: {"tool", "-j", "4"} gives "tool -j 4", and an
    // argument that holds a space cannot be told apart afterwards.
    std::string joined;
    for (size_t i = 0; i < d_->CommandLine.size(); ++i) {
        if (i != 0) joined += ' ';
        joined += d_->CommandLine[i];
    }
    return joined;
}

std::vector<std::string> Results::PositionalArguments() const { return d_->Positionals; }

Logging::LogLevel Results::LogLevel() const { return d_->Level; }

bool Results::IsFromRTC() const { return d_->FromRtc; }

uint16_t Results::NumProcessors() const
{
    if (!d_->FromRtc)
        throw std::runtime_error{
            "Zorvik::CLI::Results - NumProcessors() available from resolved tool contract only. "
            "Use IsFromRTC() to check before calling this method."};
    return d_->Nproc;
}

const Interface& Results::SourceInterface() const { return d_->Iface; }

std::vector<std::string> Results::UnknownOptionIds() const
{
    std::vector<std::string> ids;
    for (auto it = d_->Values.begin(); it != d_->Values.end(); ++it) {
        if (!it.value().is_null() && d_->Iface.FindOption(it.key()) == nullptr)
            ids.push_back(it.key());
    }
    return ids;
}

const std::vector<std::string>& Results::GivenTexts() const { return d_->GivenTexts; }

Results& Results::RegisterOptionValue(const std::string& optionId, const nlohmann::json& value)
{
    // The value is stored before any check, so a value that the choices test below rejects stays
    // stored as the exception leaves.
    d_->Values[optionId] = value;

    // The log-level option's value must be a JSON string; get<std::string> throws for any other
    // type.
    if (d_->Iface.HasLogLevelOption() && d_->Iface.LogLevelOption().Id() == optionId)
        d_->Level = Logging::LogLevel{value.get<std::string>()};

    const auto choices = d_->Iface.ChoicesFor(optionId);
    // A missing or empty choice list accepts any value; otherwise the value must equal one entry
    // as JSON, so the string "4" does not match the integer 4.
    if (choices.is_array() && !choices.empty()) {
        bool found = false;
        for (const auto& choice : choices) {
            if (choice == value) {
                found = true;
                break;
            }
        }
        if (!found) {
            throw std::runtime_error{"Zorvik::CLI::Results - encountered unsupported value: " +
                                     Utility::BoundedText(value.dump()) + " for " + optionId +
                                     "\n  Valid choices are: " + choices.dump()};
        }
    }
    return *this;
}

Results& Results::RegisterOptionValueString(const std::string& optionId, const std::string& text)
{
    // For an id the interface lacks, this inserts null, which falls to the default case and
    // throws, leaving the null entry behind.
    nlohmann::json& stored = d_->Values[optionId];
    nlohmann::json converted;
    switch (stored.type()) {
        case nlohmann::json::value_t::string:
            converted = text;
            break;
        case nlohmann::json::value_t::boolean:
            // Only the exact text "true" gives true; "TRUE", "1" or "yes" all give false rather
            // than an error.
            converted = (text == "true");
            break;
        case nlohmann::json::value_t::number_integer:
            converted = ToSigned(d_->Iface, optionId, text);
            break;
        case nlohmann::json::value_t::number_unsigned:
            converted = ToUnsigned(d_->Iface, optionId, text);
            break;
        case nlohmann::json::value_t::number_float:
            converted = ToFloat(d_->Iface, optionId, text);
            break;
        default:
            throw std::runtime_error{"Zorvik::CLI::Results - unknown type for option: " + optionId};
    }
    // Stored here and again inside RegisterOptionValue, which adds the log-level update and the
    // choices check.
    stored = converted;
    return RegisterOptionValue(optionId, converted);
}

Results& Results::RegisterSwitch(const std::string& optionId)
{
    nlohmann::json& stored = d_->Values[optionId];
    // Leaves a non-boolean option unchanged without error, so a switch given for a valued option
    // does nothing.
    if (stored.is_boolean()) stored = true;
    return *this;
}

Results& Results::RegisterPositionalArg(std::string arg)
{
    d_->Positionals.push_back(std::move(arg));
    return *this;
}

Results& Results::AddGivenText(std::string text)
{
    d_->GivenTexts.push_back(std::move(text));
    return *this;
}

Results& Results::SetLogLevel(Logging::LogLevel level)
{
    d_->Level = level;
    return *this;
}

Results& Results::SetFromRTC(bool fromRtc)
{
    d_->FromRtc = fromRtc;
    return *this;
}

Results& Results::SetNumProcessors(uint16_t nproc)
{
    d_->Nproc = nproc;
    return *this;
}

}  // namespace CLI
}  // namespace Zorvik
