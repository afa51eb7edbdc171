#ifndef ZVCORE_CLI_PARSER_H
#define ZVCORE_CLI_PARSER_H

#include <memory>
#include <string>
#include <vector>

#include "cli/Interface.h"
#include "cli/Results.h"

namespace Zorvik {
namespace CLI {

class ParserPrivate;

/// Turns one argument list (program name first) into Results, following an
/// interface: long options, clustered short options, values inside or after
/// an option token, positional arguments and the "--" separator.
class Parser
{
public:
    explicit Parser(const Interface& interface);
    Parser(const Parser& other);
    ~Parser();

    Results Parse(const std::vector<std::string>& arguments);
    Results Parse(int argc, char* argv[]);

private:
    std::unique_ptr<ParserPrivate> d_;
};

}  // namespace CLI
}  // namespace Zorvik

#endif  // ZVCORE_CLI_PARSER_H
