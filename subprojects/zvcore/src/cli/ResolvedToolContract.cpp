#include "cli/ResolvedToolContract.h"

#include <cmath>
#include <cstdint>
#include <istream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "utility/BoundedText.h"
#include "utility/NestingCheckedText.h"

namespace Zorvik {
namespace CLI {

class ResolvedToolContractPrivate
{
public:
    explicit ResolvedToolContractPrivate(const Interface& iface) : Iface{iface} {}
    Interface Iface;
};

namespace {

const char* const Prefix = "Zorvik::CLI::ResolvedToolContract - ";

// The pieces between dots: an empty piece for two dots in a row or a leading
// dot, none after a final dot.
std::vector<std::string> SplitOnDots(const std::string& key)
{
    std::vector<std::string> pieces;
    std::istringstream in{key};
    std::string piece;
    while (std::getline(in, piece, '.'))
        pieces.push_back(piece);
    return pieces;
}

// The value in compact JSON form, bounded for a message.
std::string QuotedValue(const nlohmann::json& value)
{
    return Utility::BoundedText(
        value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

[[noreturn]] void WrongType(const std::string& id, const nlohmann::json& value,
                            const char* expected)
{
    throw std::runtime_error{std::string{Prefix} + "value " + QuotedValue(value) + " for option " +
                             id + " is not " + expected};
}

bool IsIntegral(const nlohmann::json& value)
{
    if (value.is_number_integer()) return true;
    if (!value.is_number_float()) return false;
    const double number = value.get<double>();
    return std::isfinite(number) && std::trunc(number) == number;
}

// Converts a contract's value to the JSON type of the option's default.
nlohmann::json ConvertToOptionType(const std::string& id, const nlohmann::json& defaultValue,
                                   const nlohmann::json& value)
{
    if (defaultValue.is_boolean()) {
        if (!value.is_boolean()) WrongType(id, value, "a boolean");
        return value;
    }
    if (defaultValue.is_string()) {
        if (!value.is_string()) WrongType(id, value, "a string");
        return value;
    }
    if (defaultValue.is_number_float()) {
        if (!value.is_number()) WrongType(id, value, "a number");
        return nlohmann::json(value.get<double>());
    }
    if (defaultValue.is_number_unsigned()) {
        if (!IsIntegral(value)) WrongType(id, value, "an unsigned integer");
        if (value.is_number_unsigned()) return value;
        const double number = value.get<double>();
        if (number < 0 || number >= 18446744073709551616.0)
            WrongType(id, value, "an unsigned integer");
        return nlohmann::json(static_cast<uint64_t>(number));
    }
    if (defaultValue.is_number_integer()) {
        if (!IsIntegral(value)) WrongType(id, value, "an integer");
        if (value.is_number_unsigned()) {
            if (value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                WrongType(id, value, "an integer in range");
            return nlohmann::json(static_cast<int64_t>(value.get<uint64_t>()));
        }
        if (value.is_number_integer()) return nlohmann::json(value.get<int64_t>());
        const double number = value.get<double>();
        if (number < -9223372036854775808.0 || number >= 9223372036854775808.0)
            WrongType(id, value, "an integer in range");
        return nlohmann::json(static_cast<int64_t>(number));
    }
    throw std::runtime_error{"Zorvik::CLI::Results - unknown type for option: " + id};
}

// The processor count. A number must be whole and fit the 16-bit count: a
// conversion of 1e30 or -1.5 has no defined result, and a count that wraps
// (-1 to 65535) is not what the contract asked for.
uint16_t ProcessorCount(const nlohmann::json& value)
{
    if (!value.is_number()) return value.get<uint16_t>();  // a boolean, or the library's type error
    const double number = value.get<double>();
    if (!IsIntegral(value) || number < 0 || number > std::numeric_limits<uint16_t>::max())
        throw std::runtime_error{std::string{Prefix} + "value " + QuotedValue(value) +
                                 " for nproc is not a whole number from 0 to 65535"};
    return static_cast<uint16_t>(number);
}

void RegisterOptions(const Interface& iface, const nlohmann::json& options, Results& results)
{
    if (options.is_null() || (options.is_array() && options.empty())) return;
    for (auto it = options.begin(); it != options.end(); ++it) {
        const std::string& key = it.key();  // throws for anything but an object
        const auto pieces = SplitOnDots(key);
        if (pieces.size() != 3)
            throw std::runtime_error{"Zorvik::CLI - unexpected option ID format: " +
                                     Utility::BoundedText(key)};
        const std::string& id = pieces[2];
        const Option* option = iface.FindOption(id);
        if (option == nullptr) {
            // An option this tool does not have (one of another version of
            // it, say): kept under its id as the contract gives it; nothing
            // reads it.
            results.RegisterOptionValue(id, it.value());
            continue;
        }
        // A value of another type would fail later, where the tool reads it,
        // with an error that names neither the option nor the contract.
        results.RegisterOptionValue(id, ConvertToOptionType(id, option->DefaultValue(), it.value()));
    }
}

size_t FileCount(const nlohmann::json& files)
{
    if (files.is_null()) return 0;
    if (files.is_array() || files.is_object()) return files.size();
    return 1;
}

void RegisterFiles(const nlohmann::json& files, const std::map<uint64_t, std::string>& optionIds,
                   Results& results)
{
    const size_t count = FileCount(files);
    for (size_t i = 0; i < count; ++i) {
        const nlohmann::json& file = files.at(i);
        const auto mapped = optionIds.find(i);
        if (mapped != optionIds.end())
            results.RegisterOptionValue(mapped->second, file);
        else
            results.RegisterPositionalArg(file.get<std::string>());
    }
}

const nlohmann::json& Member(const nlohmann::json& object, const char* key)
{
    static const nlohmann::json Null;
    if (object.is_null()) return Null;
    if (!object.is_object()) return object[key];  // the library's type error 305
    const auto found = object.find(key);
    return found == object.end() ? Null : *found;
}

// Every string of the document, keys included, whatever it stands for: the
// tool keeps its hands off any file the contract names, used or not. The
// document nests at most Utility::MaxJsonNesting levels deep.
void AddGivenTexts(const nlohmann::json& value, Results& results)
{
    if (value.is_string()) {
        results.AddGivenText(value.get<std::string>());
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            results.AddGivenText(it.key());
            AddGivenTexts(it.value(), results);
        }
    } else if (value.is_array()) {
        for (const auto& element : value)
            AddGivenTexts(element, results);
    }
}

// The whole stream as one JSON value. Text nested deeper than
// Utility::MaxJsonNesting is refused before the reader gets it: copying or
// printing such a value would run out of stack.
nlohmann::json ParseBoundedJson(std::istream& in)
{
    Utility::NestingCheckedText text{*in.rdbuf()};
    std::istream json{&text};
    try {
        return nlohmann::json::parse(json);
    } catch (const nlohmann::json::parse_error& e) {
        if (text.CutShortAt(e.byte))
            throw std::runtime_error{std::string{Prefix} +
                                     Utility::NestingCheckedText::TooDeepMessage()};
        throw;
    }
}

}  // namespace

ResolvedToolContract::ResolvedToolContract(const Interface& interface)
    : d_{std::make_unique<ResolvedToolContractPrivate>(interface)}
{}

ResolvedToolContract::~ResolvedToolContract() = default;

Results ResolvedToolContract::Parse(std::istream& in)
{
    const ToolContract::Config& config = d_->Iface.ToolContractConfig();
    Results results{d_->Iface};
    results.SetFromRTC(true);

    const nlohmann::json document = ParseBoundedJson(in);
    AddGivenTexts(document, results);
    const nlohmann::json& rtc = Member(document, "resolved_tool_contract");

    RegisterOptions(d_->Iface, Member(rtc, "options"), results);
    results.SetLogLevel(Logging::LogLevel{Member(rtc, "log_level").get<std::string>()});
    results.SetNumProcessors(ProcessorCount(Member(rtc, "nproc")));
    RegisterFiles(Member(rtc, "input_files"), config.Task.InputFileOptionIds, results);
    RegisterFiles(Member(rtc, "output_files"), config.Task.OutputFileOptionIds, results);
    return results;
}

}  // namespace CLI
}  // namespace Zorvik
