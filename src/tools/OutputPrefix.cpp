/*
 * Derives the prefix a tool names its outputs by, by removing a known suffix from an output path,
 * and checks a tool's "input output" arguments. FindOutputPrefix chooses the suffix from the last
 * extension of the base name and removes it only within that name. OutputPrefix wraps it and ends
 * the process on an unknown extension. CheckInputOutputArgs ends the process on any bad argument,
 * but only warns when the output already exists.
 */
#include "OutputPrefix.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>

#include "dataset/DataSet.h"
#include "io/FileUtils.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace Utility {

namespace {

std::string Lower(std::string text)
{
    // Casting to unsigned char keeps tolower defined for bytes above 127; each byte maps to one
    // byte, so the length is unchanged.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Removes the first case-insensitive occurrence of the suffix text in the
// file's base name (from position `from` on) and joins what stood before and
// after it. Folders are never searched: a folder named like "run.bam" must
// not lose its suffix, or the outputs would go to another folder.
void EraseFirst(std::string& prefix, const std::string& text, const size_t from)
{
    // Both sides are lowered and the length is kept, so an index found in the lowered copy is
    // valid in the original: "out/Run.BAM" from 4 finds ".bam" at 7 and leaves "out/Run".
    const size_t found = Lower(prefix).find(Lower(text), from);
    if (found != std::string::npos) prefix.erase(found, text.size());
}

}  // namespace

bool EndsWith(const std::string& name, const std::string& suffix)
{
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool FindOutputPrefix(const std::string& output, std::string& prefix, bool* isXml)
{
    const size_t slash = output.rfind('/');
    const size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string base = output.substr(baseStart);
    const size_t dot = base.rfind('.');
    // The extension comes from the last dot of the base name only; a name with no dot gives an
    // empty extension and is rejected below.
    const std::string extension = dot == std::string::npos ? "" : Lower(base.substr(dot + 1));

    std::string found = output;
    if (extension == "xml") {
        if (isXml) *isXml = true;
        // Each removal takes only its own first match, so an ".xml" name without one of these
        // suffixes, such as "run.xml", stays whole as the prefix.
        EraseFirst(found, ".transcriptset.xml", baseStart);
        EraseFirst(found, ".consensusreadset.xml", baseStart);
        EraseFirst(found, ".subreadset.xml", baseStart);
    } else if (extension == "bam") {
        EraseFirst(found, ".bam", baseStart);
    } else if (extension == "cluster") {
        EraseFirst(found, ".cluster", baseStart);
    } else if (extension == "csv") {
        EraseFirst(found, ".csv", baseStart);
    } else {
        // Returning here leaves `prefix` and *isXml untouched.
        return false;
    }
    prefix = std::move(found);
    return true;
}

std::string OutputPrefix(std::string output, bool* isXml)
{
    std::string prefix;
    if (!FindOutputPrefix(output, prefix, isXml)) {
        std::cerr << "ERROR: Unknown file extension for output file: " << QuotedPath(output)
                  << std::endl;
        std::exit(EXIT_FAILURE);
    }
    return prefix;
}

void CheckInputOutputArgs(const std::vector<std::string>& args,
                          std::pair<std::string, BAM::DataSetType>& input, std::string& output)
{
    const auto fail = [](const std::string& message) {
        std::cerr << message << std::endl;
        std::exit(EXIT_FAILURE);
    };
    // fail exits the process, so the lines after it never see a wrong argument count.
    if (args.size() != 2) fail("ERROR: Please provide both arguments: input output");
    const std::string& name = args[0];
    if (!BAM::PathExists(name)) fail("ERROR: Input data file does not exist: " + QuotedPath(name));
    const BAM::DataSetType type = BAM::DataSet{name}.Type();
    switch (type) {
        case BAM::DataSetType::ALIGNMENT_SET:
        case BAM::DataSetType::CONSENSUS_ALIGNMENT_SET:
        case BAM::DataSetType::CONSENSUS_READ_SET:
        case BAM::DataSetType::SUBREAD_SET:
            break;
        default:
            fail("ERROR: Unsupported input data file " + QuotedPath(name) + "\n       of type " +
                 BAM::DataSet::TypeName(type));
    }
    input = {name, type};
    output = args[1];
    // An existing output is only reported here and is left to be overwritten.
    if (BAM::PathExists(output))
        std::cerr << "Warning: Overwriting existing output file: " << QuotedPath(output)
                  << std::endl;
}

}  // namespace Utility
}  // namespace Zorvik
