/*
 * Plain data that describes a tool to a workflow engine: a Task with the tool's options, file
 * types and resources, and a Driver with how the engine calls the tool back, paired in a Config.
 * The JSON printer reads a Config, turns the enums into fixed strings and fills empty Driver
 * fields with defaults.
 */
#ifndef ZVCORE_CLI_TOOLCONTRACTCONFIG_H
#define ZVCORE_CLI_TOOLCONTRACTCONFIG_H

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Zorvik {
namespace CLI {
namespace ToolContract {

// Each enumerator has its own text in the printer; a value outside these three makes printing
// throw.
enum class TaskType : int32_t
{
    Standard = 0,
    Scattered = 1,
    Gathered = 2
};

enum class ResourceType : int32_t
{
    TmpDir = 0,
    TmpFile = 1,
    LogFile = 2,
    OutputDir = 3
};

struct InputFileType
{
    InputFileType(std::string id, std::string title, std::string description,
                  std::string fileTypeId)
        : Id{std::move(id)}
        , Title{std::move(title)}
        , Description{std::move(description)}
        , FileTypeId{std::move(fileTypeId)}
    {}

    std::string Id;
    std::string Title;
    std::string Description;
    std::string FileTypeId;
};

struct OutputFileType
{
    OutputFileType(std::string id, std::string title, std::string description,
                   std::string fileTypeId, std::string defaultName)
        : Id{std::move(id)}
        , Title{std::move(title)}
        , Description{std::move(description)}
        , FileTypeId{std::move(fileTypeId)}
        , DefaultName{std::move(defaultName)}
    {}

    std::string Id;
    std::string Title;
    std::string Description;
    std::string FileTypeId;
    std::string DefaultName;
};

/// What a workflow engine is told about a tool's task.
struct Task
{
    explicit Task(std::string taskId) : TaskId{std::move(taskId)} {}

    std::string TaskId;
    uint16_t NumProcessors = 0;  // 0: the engine's maximum
    bool IsDistributed = true;
    TaskType Type = TaskType::Standard;
    // Each id must name an option of the interface, or printing throws; being a std::map, it is
    // printed in id order.
    std::map<std::string, std::string> Options;  // option id -> display name
    std::vector<InputFileType> InputFileTypes;
    std::vector<OutputFileType> OutputFileTypes;
    std::vector<ResourceType> ResourceTypes;
    std::map<uint64_t, std::string> InputFileOptionIds;
    std::map<uint64_t, std::string> OutputFileOptionIds;
};

/// How the engine calls the tool back with a resolved tool contract.
struct Driver
{
    explicit Driver(std::string exe = std::string{}) : Exe{std::move(exe)} {}

    // Left empty, the printer writes the application name followed by " --resolved-tool-contract";
    // an empty Serialization likewise becomes "json".
    std::string Exe;
    std::string Serialization;
    // Printed as a JSON object, whose keys come out sorted even though this map keeps no order.
    std::unordered_map<std::string, std::string> Environment;
};

struct Config
{
    Config(ToolContract::Task task, ToolContract::Driver driver)
        : Task{std::move(task)}, Driver{std::move(driver)}
    {}

    ToolContract::Task Task;
    ToolContract::Driver Driver;
};

}  // namespace ToolContract
}  // namespace CLI
}  // namespace Zorvik

#endif  // ZVCORE_CLI_TOOLCONTRACTCONFIG_H
