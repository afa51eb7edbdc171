/*
 * Builds the JSON tool contract from the interface's Config and prints it. Document assembles the
 * root from DriverObject and TaskObject. TaskObject copies file and resource types straight from
 * the Task and asks SchemaOptions for one entry per task option; SchemaOptions looks each option
 * up in the interface and names its type through OptionTypeId. An unknown enum value, an unknown
 * option id or a missing option field throws before anything is written.
 */
#include "cli/ToolContractJsonPrinter.h"

#include <map>
#include <stdexcept>

#include "cli/Version.h"

namespace Zorvik {
namespace CLI {
namespace ToolContract {

namespace {

std::string TaskTypeText(TaskType type)
{
    switch (type) {
        case TaskType::Standard:
            return "zvflow.task_types.standard";
        case TaskType::Scattered:
            return "zvflow.task_types.scattered";
        case TaskType::Gathered:
            return "zvflow.task_types.gathered";
    }
    // Reached only for a value outside the three enumerators, such as one cast from an integer.
    throw std::runtime_error{"CLI::ToolContract::JsonPrinter - unknown task type"};
}

std::string ResourceTypeText(ResourceType type)
{
    // Built once, on the first call; a resource value that is not a key throws.
    static const std::map<ResourceType, std::string> Texts{{ResourceType::TmpDir, "$tmpdir"},
                                                          {ResourceType::TmpFile, "$tmpfile"},
                                                          {ResourceType::LogFile, "$logfile"},
                                                          {ResourceType::OutputDir, "$outputdir"}};
    const auto found = Texts.find(type);
    if (found == Texts.end())
        throw std::runtime_error{"CLI::ToolContract::JsonPrinter - unknown resource type"};
    return found->second;
}

bool HasChoices(const nlohmann::json& option)
{
    const auto found = option.find("choices");
    // A choices entry that is missing, not an array, or an empty array counts as none, so
    // "choices": [] is printed as a plain type.
    return found != option.end() && found->is_array() && !found->empty();
}

nlohmann::json DriverObject(const Interface& iface, const Driver& driver)
{
    nlohmann::json result;
    // env is always written, as an empty object when the driver has no variables.
    result["env"] = nlohmann::json::object();
    for (const auto& entry : driver.Environment)
        result["env"][entry.first] = entry.second;
    result["exe"] =
        driver.Exe.empty() ? iface.ApplicationName() + " --resolved-tool-contract" : driver.Exe;
    result["serialization"] = driver.Serialization.empty() ? "json" : driver.Serialization;
    return result;
}

const Option& FindOption(const Interface& iface, const std::string& id)
{
    if (const Option* option = iface.FindOption(id)) return *option;
    throw std::runtime_error{"Zorvik::CLI - could not find option with id: " + id};
}

nlohmann::json SchemaOptions(const Interface& iface, const Task& task)
{
    // With application name "mytool", no alternative name and option "min_len", the id becomes
    // "mytool.task_options.min_len".
    const std::string prefix =
        iface.AlternativeName().empty() ? iface.ApplicationName() : iface.AlternativeName();
    nlohmann::json result = nlohmann::json::array();
    for (const auto& entry : task.Options) {
        const Option& option = FindOption(iface, entry.first);
        const auto& json = option.Json();
        nlohmann::json schema;
        // at throws if the option's JSON lacks defaultValue or description.
        schema["default"] = json.at("defaultValue");
        schema["description"] = json.at("description");
        schema["id"] = prefix + ".task_options." + entry.first;
        schema["name"] = entry.second;
        schema["optionTypeId"] = OptionTypeId(option);
        if (HasChoices(json)) schema["choices"] = json.at("choices");
        result.push_back(schema);
    }
    return result;
}

nlohmann::json TaskObject(const Interface& iface, const Task& task)
{
    nlohmann::json result;
    result["_comment"] = std::string{"Created by v"} + CoreLibraryVersion();
    result["description"] = iface.ApplicationDescription();
    result["name"] = iface.ApplicationName();
    result["is_distributed"] = task.IsDistributed;
    result["tool_contract_id"] = task.TaskId;
    // nproc is either the string "$max_nproc" or a number, so a reader must handle both types.
    if (task.NumProcessors == 0)
        result["nproc"] = "$max_nproc";
    else
        result["nproc"] = task.NumProcessors;
    result["task_type"] = TaskTypeText(task.Type);

    result["input_types"] = nlohmann::json::array();
    for (const auto& input : task.InputFileTypes) {
        result["input_types"].push_back({{"description", input.Description},
                                         {"file_type_id", input.FileTypeId},
                                         {"id", input.Id},
                                         {"title", input.Title}});
    }
    result["output_types"] = nlohmann::json::array();
    for (const auto& output : task.OutputFileTypes) {
        result["output_types"].push_back({{"default_name", output.DefaultName},
                                          {"description", output.Description},
                                          {"file_type_id", output.FileTypeId},
                                          {"id", output.Id},
                                          {"title", output.Title}});
    }
    result["resource_types"] = nlohmann::json::array();
    for (const auto resource : task.ResourceTypes)
        result["resource_types"].push_back(ResourceTypeText(resource));
    result["schema_options"] = SchemaOptions(iface, task);
    return result;
}

}  // namespace

std::string OptionTypeId(const Option& option)
{
    const auto& json = option.Json();
    const bool choices = HasChoices(json);
    const auto& value = json.at("defaultValue");
    // Booleans are tested first, so a boolean option with choices is still "boolean"; nlohmann's
    // is_number_integer also holds for unsigned values, so they map to the integer ids.
    if (value.is_boolean()) return "boolean";
    if (value.is_number_integer()) return choices ? "choice_integer" : "integer";
    if (value.is_number_float()) return choices ? "choice_float" : "float";
    if (value.is_string()) return choices ? "choice_string" : "string";
    // A null, array or object default has no type id.
    throw std::runtime_error{"Zorvik::CLI::ToolContract::JsonPrinter - unknown type for option: " +
                             json.at("id").get<std::string>()};
}

nlohmann::json JsonPrinter::Document(const Interface& interface)
{
    const Config& config = interface.ToolContractConfig();
    nlohmann::json root;
    root["driver"] = DriverObject(interface, config.Driver);
    // Keys of each object are written sorted, since the JSON object type orders them.
    root["schema_version"] = "2.0.0";
    root["tool_contract"] = TaskObject(interface, config.Task);
    root["tool_contract_id"] = config.Task.TaskId;
    root["version"] = interface.ApplicationVersion();
    return root;
}

void JsonPrinter::Print(const Interface& interface, std::ostream& out, int indent)
{
    // The whole text is built before the stream is touched, so a dump failure, such as the
    // library's error on invalid UTF-8 in a string, leaves out unchanged; non-ASCII text is
    // written as UTF-8 rather than escaped.
    const std::string text = Document(interface).dump(indent, ' ', false);
    out << text;
}

}  // namespace ToolContract
}  // namespace CLI
}  // namespace Zorvik
