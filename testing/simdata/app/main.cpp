// tavrin3-simdata: writes a reproducible, simulated data set for tavrin3's
// tests, benchmarks and example runs. See testing/simdata/README.md.

#include <climits>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "RunWriter.h"
#include "Simulation.h"

using namespace Zorvik::SimData;

namespace {

// The default values shown here sit in SimSettings and OutputOptions, not in this text.
const char* const kUsage =
    "Usage: tavrin3-simdata [options] OUTPUT_FOLDER\n"
    "\n"
    "Simulates full-length transcript sequencing of a made-up transcriptome and\n"
    "writes truth, consensus reads (ccs.bam, for refine), subreads (subreads.bam\n"
    "with .zqi index and SubreadSet XML, for polish) and manifest.json into\n"
    "OUTPUT_FOLDER. The same options always give the same files.\n"
    "\n"
    "Options:\n"
    "  --seed N                  random seed (1)\n"
    "  --genes N                 genes (20); with 2 or more the last one is\n"
    "                            antisense to the first\n"
    "  --isoforms N              isoforms per gene, 1 to 20 (3)\n"
    "  --molecules N             molecules, one consensus read each (300)\n"
    "  --samples N               3' primers / samples (1)\n"
    "  --max-subreads N          stop writing subreads after N; 0 writes no\n"
    "                            subread files; -1 no limit (-1)\n"
    "  --movie NAME              movie name (movie_2026a)\n"
    "  --concatemer-fraction F   fraction of concatemer molecules (0.02)\n"
    "  --polyt-fraction F        fraction of poly(T)-headed reads (0.03)\n"
    "  --min-passes N            fewest full passes per molecule (2)\n"
    "  --max-passes N            most full passes per molecule (14)\n"
    "  --compression N           BGZF compression level 0-9 (6)\n"
    "  --threads N               compression threads (4)\n"
    "  --print-command           print the canonical command of these settings\n"
    "                            (as manifest.json records it) and exit\n"
    "  --version                 print the generator's version and exit\n"
    "  -h, --help                show this text\n";

// Parses a whole decimal integer. std::stoll accepts leading whitespace and a sign, but the used
// check rejects trailing text such as "12x".
long long ParseInteger(const std::string& option, const std::string& text)
{
    size_t used = 0;
    long long value = 0;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception&) {
        // Input that stoll cannot parse, or that is out of range for long long, becomes a used
        // count of 0 and is reported as an invalid_argument.
        used = 0;
    }
    if (used == 0 || used != text.size())
        throw std::invalid_argument{"option " + option + " needs an integer, got '" + text + "'"};
    return value;
}

// Narrows the result of ParseInteger to int. For example, "3000000000" parses as a long long and
// is then rejected here.
int ParseInt(const std::string& option, const std::string& text)
{
    const long long value = ParseInteger(option, text);
    if (value < INT_MIN || value > INT_MAX)
        throw std::invalid_argument{"option " + option + " is out of range: " + text};
    return static_cast<int>(value);
}

// Parses a whole number from 0 to 1. Written as !(0 <= v <= 1), the test also rejects "nan", which
// std::stod accepts.
double ParseFraction(const std::string& option, const std::string& text)
{
    size_t used = 0;
    double value = 0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || !(value >= 0.0 && value <= 1.0))
        throw std::invalid_argument{"option " + option + " needs a fraction from 0 to 1, got '" + text + "'"};
    return value;
}

// Reads options and their values in order, fills the simulation and output settings, and writes
// the data set. A returned 0 means success, and any bad input throws invalid_argument.
int Run(const std::vector<std::string>& args)
{
    SimSettings settings;
    OutputOptions output;
    std::vector<std::string> positional;
    bool printCommand = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help and version take effect wherever they stand, but an earlier bad option has already
        // thrown.
        if (arg == "-h" || arg == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--version") {
            std::cout << "tavrin3-simdata " << GeneratorVersion() << '\n';
            return 0;
        }
        if (arg == "--print-command") {
            printCommand = true;
            continue;
        }
        // Anything not starting with "--" is positional, including "-x" and "-".
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            positional.push_back(arg);
            continue;
        }
        // The next argument is taken as the value even when it starts with "--".
        if (i + 1 >= args.size()) throw std::invalid_argument{"option " + arg + " needs a value"};
        const std::string value = args[++i];
        if (arg == "--seed") {
            const long long seed = ParseInteger(arg, value);
            // The check comes before the cast to uint64_t, so a negative seed cannot wrap to a
            // huge one.
            if (seed < 0) throw std::invalid_argument{"--seed must be 0 or more"};
            settings.Seed = static_cast<uint64_t>(seed);
        } else if (arg == "--genes") {
            settings.Genes = ParseInt(arg, value);
        } else if (arg == "--isoforms") {
            settings.IsoformsPerGene = ParseInt(arg, value);
        } else if (arg == "--molecules") {
            // Molecules keeps the full long long range, unlike the options that go through
            // ParseInt.
            settings.Molecules = ParseInteger(arg, value);
        } else if (arg == "--samples") {
            settings.Samples = ParseInt(arg, value);
        } else if (arg == "--max-subreads") {
            settings.MaxSubreads = ParseInteger(arg, value);
            if (settings.MaxSubreads < -1) throw std::invalid_argument{"--max-subreads must be -1 or more"};
        } else if (arg == "--movie") {
            settings.Movie = value;
        } else if (arg == "--concatemer-fraction") {
            settings.ConcatemerFraction = ParseFraction(arg, value);
        } else if (arg == "--polyt-fraction") {
            settings.PolyTFraction = ParseFraction(arg, value);
        } else if (arg == "--min-passes") {
            settings.MinFullPasses = ParseInt(arg, value);
        } else if (arg == "--max-passes") {
            settings.MaxFullPasses = ParseInt(arg, value);
        } else if (arg == "--compression") {
            settings.CompressionLevel = ParseInt(arg, value);
        } else if (arg == "--threads") {
            const long long threads = ParseInteger(arg, value);
            if (threads < 1 || threads > 64) throw std::invalid_argument{"--threads must be 1 to 64"};
            output.Threads = static_cast<size_t>(threads);
        } else {
            throw std::invalid_argument{"unknown option " + arg};
        }
    }
    // This is checked after all arguments are read, so --print-command needs no output folder and
    // ignores any folder given.
    if (printCommand) {
        // The settings in canonical form, as manifest.json records them.
        std::cout << CanonicalCommandLine(Simulation{settings}.Settings()) << '\n';
        return 0;
    }
    if (positional.size() != 1) throw std::invalid_argument{"give exactly one output folder"};
    output.Folder = positional.front();

    // Simulation and RunWriter get only the parsed values; checks between options are left to
    // them.
    const Simulation simulation{settings};
    RunWriter writer{simulation, output};
    const RunCounts counts = writer.Write();
    std::cerr << "tavrin3-simdata: " << counts.Molecules << " molecules, " << counts.CcsReads
              << " consensus reads, " << counts.Subreads << " subreads written to " << output.Folder << '\n';
    return 0;
}

}  // namespace

// Exit code 2 prints the usage text for any invalid_argument, including one thrown while
// simulating or writing. Code 1 covers other exceptions.
int main(int argc, char* argv[])
{
    try {
        // argv[0], the program's own name, is skipped.
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& e) {
        std::cerr << "tavrin3-simdata: " << e.what() << "\n\n" << kUsage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "tavrin3-simdata: ERROR: " << e.what() << '\n';
        return 1;
    }
}
