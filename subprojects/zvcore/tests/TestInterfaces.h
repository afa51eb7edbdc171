/*
 * Builds the sample Interface that the CLI tests share: a tool named frob with version 1.2.3,
 * help, log-level, version and verbose options, two positional arguments, a Tuning group of five
 * typed options, and two plain options, one of them hidden. It then enables a tool contract whose
 * task gives display names to six option ids and declares one input and one output file type. The
 * defaults chosen here fix the schema types that the printer tests expect.
 */
#ifndef ZVCORE_TESTS_TESTINTERFACES_H
#define ZVCORE_TESTS_TESTINTERFACES_H

#include <string>

#include "cli/Interface.h"

namespace Zorvik {
namespace CLI {
namespace tests {

// A small tool interface with every kind of option, the way the tools build
// theirs: built-ins first, then groups, then the tool contract.
inline Interface SampleInterface()
{
    Interface i{"frob", "frob - frobnicate things", "1.2.3"};
    i.AddHelpOption(DefaultHelpOption());
    i.AddLogLevelOption(Option{"log_level", std::string{"log-level"}, "Set log level.",
                               nlohmann::json("WARN")});
    i.AddVersionOption(DefaultVersionOption());
    i.AddVerboseOption(DefaultVerboseOption());
    i.AddPositionalArguments({{"in.bam", "Input file", "<in.bam>"}, {"out.bam", "Output", ""}});
    // The JSON type of each default sets the option's type: 0 is a signed integer, uint64_t 7 is
    // unsigned and 0.5 is floating point. A fifth argument lists the allowed choices.
    i.AddGroup("Tuning", {Option{"numthreads", std::vector<std::string>{"j", "num-threads"},
                                 "Threads.", nlohmann::json(0)},
                          Option{"count", std::string{"count"}, "Unsigned count.",
                                 nlohmann::json(uint64_t{7})},
                          Option{"ratio", std::vector<std::string>{"r", "ratio"}, "Ratio.",
                                 nlohmann::json(0.5)},
                          Option{"mode", std::string{"mode"}, "Mode.", nlohmann::json("fast"),
                                 nlohmann::json::array({"fast", "slow"})},
                          Option{"level", std::string{"level"}, "Level.", nlohmann::json(1),
                                 nlohmann::json::array({1, 2, 3})}});
    i.AddOptions({Option{"log_file", std::string{"log-file"}, "Log file.", nlohmann::json("")},
                  Option{"secret", std::string{"secret"}, "Hidden switch.", nlohmann::json(false),
                         nlohmann::json(), OptionFlagHidden}});
    // level is not given to the task, so it is an option of the tool outside its contract; the
    // resolved-contract tests rely on this.
    ToolContract::Task task{"frob.tasks.frob"};
    task.Options["mode"] = "Frob Mode";
    task.Options["numthreads"] = "Number of Threads";
    task.Options["ratio"] = "Ratio";
    task.Options["count"] = "Count";
    task.Options["secret"] = "Secret";
    task.Options["log_file"] = "Log File";
    task.InputFileTypes = {{"in", "Input", "An input", "Zorvik.DataSet.SubreadSet"}};
    task.OutputFileTypes = {{"out", "Output", "An output", "Zorvik.FileTypes.bam", "out"}};
    i.EnableToolContract({task, ToolContract::Driver{"frob --resolved-tool-contract"}});
    return i;
}

}  // namespace tests
}  // namespace CLI
}  // namespace Zorvik

#endif  // ZVCORE_TESTS_TESTINTERFACES_H
