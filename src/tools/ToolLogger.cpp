#include "ToolLogger.h"

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "utility/BoundedText.h"

namespace Zorvik {
namespace Utility {

Logging::LogLevel ToolLogLevel(const CLI::Results& results)
{
    if (results.IsFromRTC()) return results.LogLevel();
    return Logging::LogLevel{results["log_level"].get<std::string>()};
}

namespace {

/// The log file is opened truncated before any input is read: one that names
/// an input file on the command line would wipe that input out.
void RefuseLogFileOnInput(const std::string& logFile, const CLI::Results& results)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::exists(logFile, error)) return;
    for (const std::string& argument : results.PositionalArguments()) {
        if (fs::exists(argument, error) && fs::equivalent(logFile, argument, error))
            throw std::runtime_error{"log file would overwrite the input file: " +
                                     QuotedPath(logFile)};
    }
}

}  // namespace

Logging::Logger& SetupToolLogger(const CLI::Results& results, std::ostream& defaultStream)
{
    const Logging::LogLevel level = ToolLogLevel(results);
    const auto& logFileValue = results["log_file"];
    const std::string logFile = logFileValue.is_string() ? logFileValue.get<std::string>() : "";

    Logging::Logger* logger = nullptr;
    if (logFile.empty()) {
        logger = new Logging::Logger{defaultStream, level};
    } else {
        RefuseLogFileOnInput(logFile, results);
        auto file = std::make_unique<std::ofstream>(logFile, std::ios::out | std::ios::trunc);
        if (!*file) throw std::runtime_error{"could not open log file: " + QuotedPath(logFile)};
        logger = new Logging::Logger{std::move(file), level};
        // The crash handlers append their last line through a descriptor of
        // their own, after the queue has been written.
        logger->SetRawDescriptor(open(logFile.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC), true);
    }
    Logging::Logger& current = Logging::Logger::Current(logger);
    Logging::InstallCrashHandlers(current);
    // A workflow engine may pass options of another version of the tool.
    for (const std::string& id : results.UnknownOptionIds())
        ZV_LOG_TO(current, DEBUG) << "Ignoring option " << BoundedText(id)
                                  << " of the resolved tool contract: this tool has no such option";
    return current;
}

}  // namespace Utility
}  // namespace Zorvik
