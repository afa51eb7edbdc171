/*
 * Resolves a sequencing chemistry name from a binding kit, sequencing kit and basecaller version.
 * LookupSequencingChemistry cuts the version down to its first two dot-separated parts. It then
 * searches a table read from chemistry.xml in the folder named by VANT_CHEMISTRY_BUNDLE_DIR, and
 * only after that the built-in table. Bundle tables are parsed once per folder and cached behind a
 * mutex; a parse failure raises BundleChemistryMappingException, and an unknown combination raises
 * InvalidSequencingChemistryException. Each table row holds the binding kit, sequencing kit,
 * version key and chemistry, in that column order.
 */
#include "header/SequencingChemistry.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>

#include <pugixml.hpp>

#include "header/HeaderText.h"
#include "io/FileUtils.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace BAM {

// clang-format off
const ChemistryTable BuiltInChemistryTable{{
    {{"734518200", "734518100", "2.1", "Q3-D9"}},
    {{"734518200", "734518100", "2.3", "Q3-D9"}},
    {{"734518200", "734640800", "2.1", "Q3-D9"}},
    {{"734518200", "734640800", "2.3", "Q3-D9"}},
    {{"734529600", "734518100", "2.1", "Q3-D9"}},
    {{"734529600", "734518100", "2.3", "Q3-D9"}},
    {{"734529600", "734640800", "2.1", "Q3-D9"}},
    {{"734529600", "734640800", "2.3", "Q3-D9"}},
    {{"735-208-400", "735-219-500", "3.0", "T/Q5-D5/beta"}},
    {{"735-208-400", "735-219-500", "3.1", "T/Q5-D5/beta"}},
    {{"735-208-400", "735-452-100", "3.1", "T/Q5-D5.1"}},
    {{"735-208-400", "735-452-100", "3.2", "T/Q5-D5.1"}},
    {{"735-208-400", "735-452-100", "3.3", "T/Q5-D5.1"}},
    {{"735-208-400", "735-483-700", "3.1", "T/Q5-D5.2"}},
    {{"735-208-400", "735-483-700", "3.2", "T/Q5-D5.2"}},
    {{"735-208-400", "735-483-700", "3.3", "T/Q5-D5.2"}},
    {{"735-208-400", "735-483-700", "4.0", "T/Q5-D5.2"}},
    {{"735-208-400", "735-483-700", "4.1", "T/Q5-D5.2"}},
    {{"735-208-400", "735-560-300", "3.2", "T/Q5-D5.3"}},
    {{"735-208-400", "735-560-300", "3.3", "T/Q5-D5.3"}},
    {{"735-208-400", "735-560-300", "4.0", "T/Q5-D5.3"}},
    {{"735-208-400", "735-560-300", "4.1", "T/Q5-D5.3"}},
    {{"735-447-900", "735-446-200", "4.0", "T/Q6-D6"}},
    {{"735-447-900", "735-446-200", "4.1", "T/Q6-D6"}},
    {{"735-447-900", "736-110-600", "4.1", "T/Q6-D6"}},
    {{"735-447-900", "735-446-200", "5.0", "T/Q6-D6/5.0"}},
    {{"735-447-900", "736-110-600", "5.0", "T/Q6-D6/5.0"}},
    {{"735-447-900", "736-327-400", "5.0", "T/Q6-D6/5.0"}},
    {{"735-447-900", "736-327-300", "5.0", "T/Q6-D6/5.0"}},
    {{"736-382-800", "735-446-200", "5.0", "T/Q6-D6/5.0"}},
    {{"736-382-800", "736-110-600", "5.0", "T/Q6-D6/5.0"}},
    {{"736-382-800", "736-327-400", "5.0", "T/Q6-D6/5.0"}},
    {{"736-382-800", "736-327-300", "5.0", "T/Q6-D6/5.0"}},
    {{"736-518-500", "736-445-600", "5.0", "T/Q7-D7/5.0"}},
    {{"736-518-500", "736-445-700", "5.0", "T/Q7-D7/5.0"}},
    {{"736-508-900", "736-509-100", "5.0", "T/Q6-D6/5.0"}},
    {{"736-508-900", "736-509-200", "5.0", "T/Q6-D6/5.0"}},
    {{"736-518-500", "736-664-300", "5.0", "T/Q7-D7/5.0"}},
    {{"736-508-900", "736-662-100", "5.0", "T/Q6-D6/5.0"}},
}};
// clang-format on

InvalidSequencingChemistryException::InvalidSequencingChemistryException(
    std::string bindingKit, std::string sequencingKit, std::string basecallerVersion)
    : bindingKit_{std::move(bindingKit)}
    , sequencingKit_{std::move(sequencingKit)}
    , basecallerVersion_{std::move(basecallerVersion)}
{
    // The message is built once here so that what() can hand out message_.c_str() without
    // allocating, valid for as long as the exception object lives.
    message_ = "unsupported sequencing chemistry combination:\n"
               "    binding kit:        " + Utility::BoundedText(bindingKit_) + "\n"
               "    sequencing kit:     " + Utility::BoundedText(sequencingKit_) + "\n"
               "    basecaller version: " + Utility::BoundedText(basecallerVersion_) + "\n";
}

InvalidSequencingChemistryException::~InvalidSequencingChemistryException() = default;

const char* InvalidSequencingChemistryException::what() const noexcept
{
    return message_.c_str();
}

BundleChemistryMappingException::BundleChemistryMappingException(std::string mappingXml,
                                                                 std::string reason)
    : mappingXml_{std::move(mappingXml)}
{
    // The reason goes after the quoted path, so each throw in ParseChemistryMappingXml supplies
    // only the specific cause.
    message_ = "invalid " + Utility::QuotedPath(mappingXml_) + ": " + reason;
}

BundleChemistryMappingException::~BundleChemistryMappingException() = default;

const char* BundleChemistryMappingException::what() const noexcept
{
    return message_.c_str();
}

namespace {

// Text of the first text or CDATA child, untrimmed; empty when missing.
std::string ChildText(const pugi::xml_node& mapping, const char* name)
{
    // A missing child gives an empty pugixml node whose child list is empty, so the loop is
    // skipped and an empty string is returned.
    const pugi::xml_node child = mapping.child(name);
    for (const pugi::xml_node& node : child.children()) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            // Any surrounding whitespace stays in the value and then takes part in FindChemistry's
            // exact comparison.
            return node.value();
        }
    }
    return std::string{};
}

const std::string* FindChemistry(const ChemistryTable& table, const std::string& bindingKit,
                                 const std::string& sequencingKit, const std::string& versionKey)
{
    // Rows are scanned linearly in order; the first row matching all three keys wins, and the
    // returned pointer lives as long as the table.
    for (const auto& row : table) {
        if (row[0] == bindingKit && row[1] == sequencingKit && row[2] == versionKey) {
            return &row[3];
        }
    }
    return nullptr;
}

}  // namespace

ChemistryTable ParseChemistryMappingXml(const std::string& mappingXml)
{
    // Checked first so that a missing file gets its own message instead of a stream or parse
    // error.
    if (!PathExists(mappingXml)) {
        throw BundleChemistryMappingException{
            mappingXml, "VANT_CHEMISTRY_BUNDLE_DIR defined but file not found"};
    }

    std::ifstream in{mappingXml};
    pugi::xml_document doc;
    const pugi::xml_parse_result loaded = doc.load(in);
    if (loaded.status != pugi::status_ok) {
        throw BundleChemistryMappingException{
            mappingXml, "unparseable XML, error code:" + std::to_string(loaded.status)};
    }

    const pugi::xml_node root = doc.document_element();
    if (!root) {
        throw BundleChemistryMappingException{mappingXml, "could not fetch XML root node"};
    }
    if (std::string{root.name()} != "MappingTable") {
        throw BundleChemistryMappingException{mappingXml, "MappingTable not found"};
    }

    ChemistryTable table;
    try {
        for (const pugi::xml_node& mapping : root.children()) {
            // Comments, text and elements other than Mapping are skipped; a Mapping that lacks a
            // child contributes an empty field rather than failing.
            if (mapping.type() != pugi::node_element || std::string{mapping.name()} != "Mapping") {
                continue;
            }
            table.push_back({ChildText(mapping, "BindingKit"), ChildText(mapping, "SequencingKit"),
                             ChildText(mapping, "SoftwareVersion"),
                             ChildText(mapping, "SequencingChemistry")});
        }
    } catch (const std::exception& e) {
        // Any std::exception raised while building rows, such as an allocation failure, is
        // rethrown with the file path attached.
        throw BundleChemistryMappingException{mappingXml,
                                              std::string{"Mapping entries unparseable - "} +
                                                  e.what()};
    }
    return table;
}

const ChemistryTable& ChemistryTableFromBundle()
{
    static const ChemistryTable empty;
    // The polish workers look chemistries up concurrently; std::map nodes
    // never move, so a table handed out stays valid while others are added.
    static std::mutex cacheMutex;
    static std::map<std::string, ChemistryTable> cache;

    // An unset or empty variable means there is no bundle; the empty table makes the lookup fall
    // through to the built-in rows.
    const char* folder = std::getenv("VANT_CHEMISTRY_BUNDLE_DIR");
    if (folder == nullptr || *folder == '\0') {
        return empty;
    }

    const std::string key{folder};
    // The lock is held across parsing, so concurrent first callers for a folder wait and the file
    // is read once; a throwing parse caches nothing, so the next call tries again.
    std::lock_guard<std::mutex> lock{cacheMutex};
    const auto found = cache.find(key);
    if (found != cache.end()) {
        return found->second;
    }
    ChemistryTable table = ParseChemistryMappingXml(key + "/chemistry.xml");
    // Entries are keyed by the folder text, so changing the variable between calls adds a second
    // entry and keeps the first.
    return cache.emplace(key, std::move(table)).first->second;
}

std::string LookupSequencingChemistry(const std::string& bindingKit,
                                      const std::string& sequencingKit,
                                      const std::string& basecallerVersion)
{
    // Example: "5.0.1.12345" splits into 5, 0, 1 and 12345, giving the key "5.0"; "5" has only one
    // piece and is rejected.
    const auto pieces = internal::SplitFields(basecallerVersion, '.');
    if (pieces.size() < 2) {
        throw std::runtime_error{"basecaller version too short: " +
                                 Utility::BoundedText(basecallerVersion)};
    }
    const std::string versionKey = pieces[0] + '.' + pieces[1];

    const ChemistryTable& bundle = ChemistryTableFromBundle();
    // The bundle is searched first, so its row overrides a built-in row for the same triple.
    if (const auto* found = FindChemistry(bundle, bindingKit, sequencingKit, versionKey)) {
        return *found;
    }
    if (const auto* found =
            FindChemistry(BuiltInChemistryTable, bindingKit, sequencingKit, versionKey)) {
        return *found;
    }
    // The exception keeps the full version text, not the truncated key.
    throw InvalidSequencingChemistryException{bindingKit, sequencingKit, basecallerVersion};
}

}  // namespace BAM
}  // namespace Zorvik
