/*
 * Parses an argument list against a private copy of the interface and writes into a Results object
 * rebuilt on every call. Every argument after the program name is first recorded as given text;
 * each token is then sorted into a positional argument, the "--" separator, a long option or a
 * cluster of short options. The option handlers return the index of the last token they used, so
 * the loop skips a value taken from the next argument.
 */
#include "cli/Parser.h"

#include <stdexcept>

#include "utility/BoundedText.h"

namespace Zorvik {
namespace CLI {

class ParserPrivate
{
public:
    // The interface is copied, so later changes to the caller's interface do not affect this
    // parser.
    explicit ParserPrivate(const Interface& iface) : Iface{iface}, Current{iface} {}

    Interface Iface;
    Results Current;

    void Parse(const std::vector<std::string>& args)
    {
        // Reset comes before the empty check, so even a failed parse leaves fresh results.
        Current = Results{Iface, args};
        if (args.empty())
            throw std::runtime_error{
                "CLI::Parser - received an empty argument list (should have at least the program "
                "name)"};

        // Every argument is recorded before any parsing, so values taken from the next token are
        // already included here.
        for (size_t i = 1; i < args.size(); ++i)
            Current.AddGivenText(args[i]);
        bool separatorSeen = false;
        for (size_t i = 1; i < args.size(); ++i) {
            const std::string& token = args[i];
            // After "--" every token is positional, as is any empty token or one without a leading
            // dash.
            if (separatorSeen || token.empty() || token.front() != '-') {
                Current.RegisterPositionalArg(token);
            } else if (token == "--") {
                separatorSeen = true;
            } else if (token.compare(0, 2, "--") == 0) {
                // Covers both "--name" and "--name=value".
                i = ParseLongOption(args, i);
            } else if (token == "-") {
                // A lone dash is kept as a positional argument, not read as a short-option
                // cluster.
                Current.RegisterPositionalArg(token);
            } else {
                // Each character after the dash is a short name, e.g. "-hv".
                i = ParseShortOptions(args, i);
            }
        }
    }

private:
    // Returns the index of the last token consumed.
    size_t ParseLongOption(const std::vector<std::string>& args, size_t i)
    {
        const std::string& token = args[i];
        const size_t equals = token.find('=');
        // "--log-level=DEBUG" gives the name "log-level"; without '=' the name runs to the token's
        // end.
        const std::string name = token.substr(2, equals == std::string::npos ? std::string::npos
                                                                             : equals - 2);
        // Throws for an unknown name before any value handling.
        const std::string id = Iface.OptionFor(name);
        if (!Iface.TakesValue(name)) {
            if (equals != std::string::npos)
                throw std::runtime_error{"CLI::Parser - unexpected value after " +
                                         Utility::BoundedText(token.substr(0, equals))};
            Current.RegisterSwitch(id);
            return i;
        }
        if (equals != std::string::npos) {
            // A value after '=' is only part of the token, so it is recorded as given text on its
            // own.
            Current.AddGivenText(token.substr(equals + 1));
            Current.RegisterOptionValueString(id, token.substr(equals + 1));
            return i;
        }
        return TakeNextValue(args, i, id);
    }

    size_t ParseShortOptions(const std::vector<std::string>& args, size_t i)
    {
        const std::string& token = args[i];
        size_t pos = 1;
        while (pos < token.size()) {
            // One character is one short name; OptionFor throws at the first unknown one.
            const std::string name(1, token[pos]);
            const std::string id = Iface.OptionFor(name);
            // In "-hv" the help switch is set, then the loop moves on to 'v'.
            if (!Iface.TakesValue(name)) {
                Current.RegisterSwitch(id);
                ++pos;
                // "-h=x" is refused, because a switch takes no value.
                if (pos < token.size() && token[pos] == '=')
                    throw std::runtime_error{"CLI::Parser - unexpected value after " +
                                             Utility::BoundedText(token.substr(0, pos))};
                continue;
            }
            // A value option at the cluster's end takes the next argument, e.g. "-o out".
            if (pos + 1 == token.size()) return TakeNextValue(args, i, id);
            size_t valueStart = pos + 1;
            // "-oout" and "-o=out" both give "out"; the rest of the cluster is the value, not more
            // options.
            if (token[valueStart] == '=') ++valueStart;
            Current.AddGivenText(token.substr(valueStart));
            Current.RegisterOptionValueString(id, token.substr(valueStart));
            return i;
        }
        return i;
    }

    // The next argument is taken as the value even when it starts with a dash.
    size_t TakeNextValue(const std::vector<std::string>& args, size_t i, const std::string& id)
    {
        if (i + 1 >= args.size())
            throw std::runtime_error{"CLI::Parser - missing value after " +
                                     Utility::BoundedText(args[i])};
        Current.RegisterOptionValueString(id, args[i + 1]);
        return i + 1;
    }
};

Parser::Parser(const Interface& interface) : d_{std::make_unique<ParserPrivate>(interface)} {}

Parser::Parser(const Parser& other) : d_{std::make_unique<ParserPrivate>(*other.d_)} {}

Parser::~Parser() = default;

// Returns a copy, so the results stay valid when this parser runs again.
Results Parser::Parse(const std::vector<std::string>& arguments)
{
    d_->Parse(arguments);
    return d_->Current;
}

// Keeps argv[0], since Parse skips the first entry as the program name.
Results Parser::Parse(int argc, char* argv[])
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return Parse(arguments);
}

}  // namespace CLI
}  // namespace Zorvik
