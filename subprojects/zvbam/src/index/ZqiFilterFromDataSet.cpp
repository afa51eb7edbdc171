// Translation of a dataset's "Filters" element into one record filter.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <locale>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/numeric/conversion/cast.hpp>

#include "dataset/DataSet.h"
#include "dataset/Filter.h"
#include "index/Compare.h"
#include "index/ZqiFilter.h"
#include "index/ZqiFilterTypes.h"
#include "index/ZqiNameFilters.h"
#include "index/ZqiReadGroupFilters.h"
#include "index/ZqiStringUtils.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace BAM {

// What a dataset filter property tests.
enum class ZqiFilterProperty : int32_t
{
    // The values are written out explicitly and are not contiguous; TranslateProperty switches on
    // them after finding the name in FilterPropertyNames.
    ALIGNED_END = 0,
    ALIGNED_LENGTH = 1,
    ALIGNED_START = 2,
    BARCODE = 4,
    BARCODE_FORWARD = 5,
    BARCODE_QUALITY = 6,
    BARCODE_REVERSE = 7,
    IDENTITY = 9,
    LOCAL_CONTEXT = 10,
    MOVIE = 11,
    READ_GROUP_NUMBER = 16,
    QUERY_END = 17,
    QUERY_LENGTH = 18,
    QUERY_NAME = 19,
    QUERY_NAMES_FROM_FILE = 20,
    QUERY_START = 21,
    READ_ACCURACY = 22,
    READ_GROUP = 23,
    REFERENCE_END = 24,
    REFERENCE_ID = 25,
    REFERENCE_NAME = 26,
    REFERENCE_START = 27,
    ZMW = 28
};

namespace internal {

// The keys are lowercase because TranslateProperty lowers the property name before the lookup, so
// "QStart" and "qstart" both mean QUERY_START. Several names alias one property.
const std::unordered_map<std::string, ZqiFilterProperty> FilterPropertyNames = {
    {"ae", ZqiFilterProperty::ALIGNED_END},
    {"aend", ZqiFilterProperty::ALIGNED_END},
    {"alignedlength", ZqiFilterProperty::ALIGNED_LENGTH},
    {"as", ZqiFilterProperty::ALIGNED_START},
    {"astart", ZqiFilterProperty::ALIGNED_START},
    {"readstart", ZqiFilterProperty::ALIGNED_START},
    {"bc", ZqiFilterProperty::BARCODE},
    {"barcode", ZqiFilterProperty::BARCODE},
    {"bcf", ZqiFilterProperty::BARCODE_FORWARD},
    {"bq", ZqiFilterProperty::BARCODE_QUALITY},
    {"bcq", ZqiFilterProperty::BARCODE_QUALITY},
    {"bcr", ZqiFilterProperty::BARCODE_REVERSE},
    {"accuracy", ZqiFilterProperty::IDENTITY},
    {"identity", ZqiFilterProperty::IDENTITY},
    {"cx", ZqiFilterProperty::LOCAL_CONTEXT},
    {"movie", ZqiFilterProperty::MOVIE},
    {"qid", ZqiFilterProperty::READ_GROUP_NUMBER},
    {"qe", ZqiFilterProperty::QUERY_END},
    {"qend", ZqiFilterProperty::QUERY_END},
    {"length", ZqiFilterProperty::QUERY_LENGTH},
    {"querylength", ZqiFilterProperty::QUERY_LENGTH},
    {"qname", ZqiFilterProperty::QUERY_NAME},
    {"qname_file", ZqiFilterProperty::QUERY_NAMES_FROM_FILE},
    {"qs", ZqiFilterProperty::QUERY_START},
    {"qstart", ZqiFilterProperty::QUERY_START},
    {"rq", ZqiFilterProperty::READ_ACCURACY},
    {"te", ZqiFilterProperty::REFERENCE_END},
    {"tend", ZqiFilterProperty::REFERENCE_END},
    {"rname", ZqiFilterProperty::REFERENCE_NAME},
    {"ts", ZqiFilterProperty::REFERENCE_START},
    {"tstart", ZqiFilterProperty::REFERENCE_START},
    {"pos", ZqiFilterProperty::REFERENCE_START},
    {"zm", ZqiFilterProperty::ZMW},
    {"zmw", ZqiFilterProperty::ZMW},
};

// Names are matched exactly after trimming, so they must be uppercase; each value is a single bit,
// and FilterFromLocalContextProperty ORs them together.
const std::unordered_map<std::string, uint8_t> LocalContextFlagNames = {
    {"NO_LOCAL_CONTEXT", 0}, {"ADAPTER_BEFORE", 1}, {"ADAPTER_AFTER", 2},
    {"BARCODE_BEFORE", 4},   {"BARCODE_AFTER", 8},  {"FORWARD_PASS", 16},
    {"REVERSE_PASS", 32},
};

namespace {

// std::stoul throws std::invalid_argument for text without a leading number and std::out_of_range
// when the number overflows unsigned long; the result is then narrowed to 32 bits.
uint32_t ToUnsigned32(const std::string& text)
{
    return static_cast<uint32_t>(std::stoul(text));
}

uint8_t ToUnsigned8(const std::string& text) { return static_cast<uint8_t>(std::stoul(text)); }

// boost::numeric_cast throws instead of wrapping, so a barcode outside the int16_t range, such as
// 40000, is rejected.
int16_t ToBarcode(const std::string& text) { return boost::numeric_cast<int16_t>(std::stoi(text)); }

// The text is read as decimal and wrapped through uint32_t so that it matches the rgId column:
// "4294967295" becomes -1.
int32_t ToReadGroupNumber(const std::string& text)
{
    return static_cast<int32_t>(static_cast<uint32_t>(std::stoul(text)));
}

// Only the first and last characters are checked, each against its own set, so any opening may
// pair with any closing, e.g. "(1,2]".
bool IsListValue(const std::string& value)
{
    if (value.empty()) return false;
    const std::string opening = "[({";
    const std::string closing = "])}";
    return opening.find(value.front()) != std::string::npos &&
           closing.find(value.back()) != std::string::npos;
}

// The value's items: one for a plain value, several for a comma list (with
// or without enclosing brackets).
std::vector<std::string> ListItems(const std::string& value, const std::string& emptyMessage)
{
    // An empty value throws the caller's message, so the error names the property.
    if (value.empty()) throw std::runtime_error{emptyMessage};
    std::string text = value;
    // Strips the enclosing pair: "[1,2]" becomes "1,2", which then splits on commas into "1" and
    // "2", while "[5]" becomes the single item "5".
    if (IsListValue(text)) text = text.substr(1, text.size() - 2);
    // Without a comma the whole text is one item, even when stripping left it empty, as for "[]".
    if (text.find(',') == std::string::npos) return {text};
    return SplitOnDelimiter(text, ',');
}

// A list may only be tested for membership: any ordering comparison on a multi-item value throws.
void RequireEqualOrNotEqual(const Compare::Type kind, const std::string& message)
{
    if (kind != Compare::EQUAL && kind != Compare::NOT_EQUAL) throw std::runtime_error{message};
}

// Converts the items in order; the first conversion that throws ends the loop and its exception
// propagates.
template <typename T, typename Convert>
std::vector<T> ConvertAll(const std::vector<std::string>& items, Convert convert)
{
    std::vector<T> values;
    values.reserve(items.size());
    for (const auto& item : items) values.push_back(convert(item));
    return values;
}

std::string Trimmed(const std::string& text)
{
    // A default-constructed std::locale is a copy of the global locale, so what counts as
    // whitespace follows the global locale.
    const std::locale loc;
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(text[begin], loc)) ++begin;
    while (end > begin && std::isspace(text[end - 1], loc)) --end;
    // All-whitespace input leaves begin equal to end and returns an empty string.
    return text.substr(begin, end - begin);
}

std::string Lowered(const std::string& text)
{
    // Lowers each char through the same global-locale copy that Trimmed uses.
    const std::locale loc;
    std::string result = text;
    for (auto& c : result) c = std::tolower(c, loc);
    return result;
}

}  // namespace

ZqiFilter FilterFromBarcodeProperty(std::string value, const Compare::Type kind)
{
    // One item gives a single-barcode filter with any comparison, and exactly two give a pair
    // filter, still with the given comparison; any other count throws. For example, "[3,7]" gives
    // the pair (3, 7).
    const auto items = ListItems(value, "empty value for barcode filter property");
    if (items.size() == 1) return ZqiFilter{ZqiBarcodeFilter{ToBarcode(items[0]), kind}};
    if (items.size() != 2) throw std::runtime_error{"only 2 barcode values expected"};
    return ZqiFilter{ZqiBarcodesFilter{ToBarcode(items[0]), ToBarcode(items[1]), kind}};
}

ZqiFilter FilterFromBarcodeForwardProperty(std::string value, const Compare::Type kind)
{
    // A single item allows any comparison, but a list needs = or !=, and that is checked before
    // the items are converted.
    const auto items = ListItems(value, "empty value for barcode_forward filter property");
    if (items.size() == 1) return ZqiFilter{ZqiBarcodeForwardFilter{ToBarcode(items[0]), kind}};
    RequireEqualOrNotEqual(kind, "unsupported compare type on barcode_forward property");
    return ZqiFilter{ZqiBarcodeForwardFilter{ConvertAll<int16_t>(items, ToBarcode), kind}};
}

ZqiFilter FilterFromBarcodeReverseProperty(std::string value, const Compare::Type kind)
{
    const auto items = ListItems(value, "empty value for barcode_reverse filter property");
    if (items.size() == 1) return ZqiFilter{ZqiBarcodeReverseFilter{ToBarcode(items[0]), kind}};
    RequireEqualOrNotEqual(kind, "unsupported compare type on barcode_reverse property");
    return ZqiFilter{ZqiBarcodeReverseFilter{ConvertAll<int16_t>(items, ToBarcode), kind}};
}

ZqiFilter FilterFromLocalContextProperty(std::string value, const Compare::Type kind)
{
    if (value.empty()) throw std::runtime_error{"empty value for local context filter property"};
    uint8_t flags = 0;
    // Only the first character decides the form: a leading digit means a numeric mask parsed with
    // std::stoi, and anything else, including a leading space or sign, means names joined by '|'.
    if (std::isdigit(static_cast<unsigned char>(value.front()))) {
        flags = static_cast<uint8_t>(std::stoi(value));
    } else {
        // Each field is trimmed and ORed in, so "ADAPTER_BEFORE | FORWARD_PASS" gives 1 | 16 = 17.
        // An unknown name throws std::out_of_range, which FromDataSetProperty rewraps.
        for (const auto& field : SplitOnDelimiter(value, '|')) {
            const std::string flag = Trimmed(field);
            const auto found = LocalContextFlagNames.find(flag);
            if (found == LocalContextFlagNames.end())
                throw std::out_of_range{"unknown local context flag \"" +
                                        Utility::BoundedText(flag) + "\""};
            flags |= found->second;
        }
    }
    return ZqiFilter{ZqiLocalContextFilter{flags, kind}};
}

ZqiFilter FilterFromMovieProperty(std::string value, const Compare::Type kind)
{
    const auto items = ListItems(value, "empty value for movie property");
    if (items.size() == 1) return ZqiFilter{ZqiMovieNameFilter{items[0], kind}};
    RequireEqualOrNotEqual(kind, "unsupported compare type on movie property");
    return ZqiFilter{ZqiMovieNameFilter{items, kind}};
}

ZqiFilter FilterFromQidProperty(std::string value, const Compare::Type kind)
{
    const auto items = ListItems(value, "empty value for qid property");
    // The items are decimal read-group numbers, wrapped to int32_t by ToReadGroupNumber.
    if (items.size() == 1) return ZqiFilter{ZqiReadGroupFilter{ToReadGroupNumber(items[0]), kind}};
    RequireEqualOrNotEqual(kind, "unsupported compare type on qid property");
    return ZqiFilter{
        ZqiReadGroupFilter{ConvertAll<int32_t>(items, ToReadGroupNumber), kind}};
}

ZqiFilter FilterFromQueryNameFileProperty(std::string value, const Compare::Type kind,
                                          const DataSet& dataset)
{
    // The comparison is checked before the file is touched, so a bad operator fails without any
    // I/O.
    RequireEqualOrNotEqual(kind, "unsupported compare type on query name property");
    const std::string path = dataset.ResolvePath(value);
    // Only a regular file is read: a directory or device would read as no
    // names (or block) and silently select nothing.
    std::error_code ec;
    // The error_code overload of is_regular_file does not throw; a missing path, or one it cannot
    // inspect, reports false and takes the error branch.
    if (!std::filesystem::is_regular_file(path, ec)) {
        throw std::runtime_error{"query name file is not a readable regular file: " +
                                 Utility::QuotedPath(path)};
    }
    std::ifstream in{path};
    if (!in)
        throw std::runtime_error{"could not open query name file: " + Utility::QuotedPath(path)};
    // Each line becomes one name exactly as read, with no trimming. Blank lines become empty
    // names, and a line ending in "\r\n" keeps its "\r".
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) names.push_back(line);
    // bad() is tested rather than fail(), because getline sets failbit on reaching the end of the
    // file; only a real read error throws here.
    if (in.bad())
        throw std::runtime_error{"could not read query name file: " + Utility::QuotedPath(path)};
    return ZqiFilter{ZqiQueryNameFilter{names, kind}};
}

ZqiFilter FilterFromQueryNameProperty(std::string value, const Compare::Type kind,
                                      const DataSet& dataset)
{
    if (value.empty()) throw std::runtime_error{"empty value for query name property"};
    std::error_code ec;
    // A value that resolves to an existing regular file is read as a name file. Any other value,
    // including one whose check fails, is taken as a name or a name list.
    if (std::filesystem::is_regular_file(dataset.ResolvePath(value), ec)) {
        return FilterFromQueryNameFileProperty(value, kind, dataset);
    }
    const auto items = ListItems(value, "empty value for query name property");
    if (items.size() == 1) return ZqiFilter{ZqiQueryNameFilter{items[0], kind}};
    RequireEqualOrNotEqual(kind, "unsupported compare type on query name property");
    return ZqiFilter{ZqiQueryNameFilter{items, kind}};
}

ZqiFilter FilterFromReferenceNameProperty(std::string value, const Compare::Type kind)
{
    const auto items = ListItems(value, "empty value for reference name property");
    if (items.size() == 1) return ZqiFilter{ZqiReferenceNameFilter{items[0], kind}};
    RequireEqualOrNotEqual(kind, "unsupported compare type on reference name property");
    return ZqiFilter{ZqiReferenceNameFilter{items, kind}};
}

ZqiFilter FilterFromZmwProperty(std::string value, const Compare::Type kind)
{
    const auto items = ListItems(value, "empty value for ZMW filter property");
    // std::stoi parses each hole number and ignores trailing characters, so "12abc" yields 12.
    const auto toInt = [](const std::string& text) { return std::stoi(text); };
    if (items.size() == 1) return ZqiFilter{ZqiZmwFilter{toInt(items[0]), kind}};
    RequireEqualOrNotEqual(kind, "unsupported compare type on ZMW property");
    return ZqiFilter{ZqiZmwFilter{ConvertAll<int32_t>(items, toInt), kind}};
}

namespace {

ZqiFilter ZmwModuloFilter(const Property& property)
{
    // Reached only for a "zm" property with a Modulo attribute; that property also needs a Hash
    // attribute.
    if (!property.HasAttribute("Hash")) {
        throw std::runtime_error{"Modulo filter not supported on property: "};
    }
    const std::string& hashText = property.Attribute("Hash");
    // The hash name is compared case-insensitively, so "UInt32Cast" selects UINT32_CAST.
    const std::string hashName = Lowered(hashText);
    FilterHash hash;
    if (hashName == "uint32cast") {
        hash = FilterHash::UINT32_CAST;
    } else if (hashName == "boosthashcombine") {
        hash = FilterHash::BOOST_HASH_COMBINE;
    } else {
        throw std::runtime_error{"unsuppoerted hash type: " + Utility::BoundedText(hashText)};
    }
    // Both numbers are parsed before the zero check, so a non-numeric Modulo throws from stoul
    // first.
    const uint32_t denominator = ToUnsigned32(property.Attribute("Modulo"));
    const uint32_t value = ToUnsigned32(property.Attribute("Value"));
    // Zero is rejected here because a remainder modulo 0 is undefined.
    if (denominator == 0) {
        throw std::runtime_error{"Modulo must be a positive number, not 0"};
    }
    // The comparison is always EQUAL; the Operator attribute is not read on this path.
    return ZqiFilter{ZqiZmwModuloFilter{denominator, value, hash, Compare::EQUAL}};
}

ZqiFilter TranslateProperty(const Property& property, const DataSet& dataset)
{
    const std::string& name = property.Attribute("Name");
    const std::string& value = property.Attribute("Value");

    // The modulo form is recognised by the exact name "zm", before the operator is parsed and
    // before the name lookup.
    if (name == "zm" && property.HasAttribute("Modulo")) return ZmwModuloFilter(property);

    // The operator is parsed before the name is looked up, so an invalid operator is reported even
    // for an unknown name.
    const Compare::Type kind = Compare::TypeFromOperator(property.Attribute("Operator"));
    const auto known = FilterPropertyNames.find(Lowered(name));
    if (known == FilterPropertyNames.end())
        throw std::out_of_range{"unknown filter property \"" + Utility::BoundedText(name) +
                                "\""};
    switch (known->second) {
        case ZqiFilterProperty::ALIGNED_END:
            // Numeric values go straight through stoul, stoi or stof, and FromDataSetProperty
            // rewraps the exceptions they throw.
            return ZqiFilter{ZqiAlignedEndFilter{ToUnsigned32(value), kind}};
        case ZqiFilterProperty::ALIGNED_LENGTH:
            return ZqiFilter{ZqiAlignedLengthFilter{ToUnsigned32(value), kind}};
        case ZqiFilterProperty::ALIGNED_START:
            return ZqiFilter{ZqiAlignedStartFilter{ToUnsigned32(value), kind}};
        case ZqiFilterProperty::BARCODE:
            return FilterFromBarcodeProperty(value, kind);
        case ZqiFilterProperty::BARCODE_FORWARD:
            return FilterFromBarcodeForwardProperty(value, kind);
        case ZqiFilterProperty::BARCODE_QUALITY:
            return ZqiFilter{ZqiBarcodeQualityFilter{ToUnsigned8(value), kind}};
        case ZqiFilterProperty::BARCODE_REVERSE:
            return FilterFromBarcodeReverseProperty(value, kind);
        case ZqiFilterProperty::IDENTITY:
            return ZqiFilter{ZqiIdentityFilter{std::stof(value), kind}};
        case ZqiFilterProperty::LOCAL_CONTEXT:
            return FilterFromLocalContextProperty(value, kind);
        case ZqiFilterProperty::MOVIE:
            return FilterFromMovieProperty(value, kind);
        case ZqiFilterProperty::READ_GROUP_NUMBER:
            return FilterFromQidProperty(value, kind);
        case ZqiFilterProperty::QUERY_END:
            return ZqiFilter{ZqiQueryEndFilter{std::stoi(value), kind}};
        case ZqiFilterProperty::QUERY_LENGTH:
            return ZqiFilter{ZqiQueryLengthFilter{std::stoi(value), kind}};
        case ZqiFilterProperty::QUERY_NAME:
            return FilterFromQueryNameProperty(value, kind, dataset);
        case ZqiFilterProperty::QUERY_NAMES_FROM_FILE:
            return FilterFromQueryNameFileProperty(value, kind, dataset);
        case ZqiFilterProperty::QUERY_START:
            return ZqiFilter{ZqiQueryStartFilter{std::stoi(value), kind}};
        case ZqiFilterProperty::READ_ACCURACY:
            return ZqiFilter{ZqiReadAccuracyFilter{std::stof(value), kind}};
        case ZqiFilterProperty::READ_GROUP:
            return ZqiFilter{ZqiReadGroupFilter{ListItems(value, "empty value for read group property"), kind}};
        case ZqiFilterProperty::REFERENCE_END:
            return ZqiFilter{ZqiReferenceEndFilter{ToUnsigned32(value), kind}};
        case ZqiFilterProperty::REFERENCE_ID:
            return ZqiFilter{ZqiReferenceIdFilter{std::stoi(value), kind}};
        case ZqiFilterProperty::REFERENCE_NAME:
            return FilterFromReferenceNameProperty(value, kind);
        case ZqiFilterProperty::REFERENCE_START:
            return ZqiFilter{ZqiReferenceStartFilter{ToUnsigned32(value), kind}};
        case ZqiFilterProperty::ZMW:
            return FilterFromZmwProperty(value, kind);
    }
    // Reached only for an enum value that has no case above.
    throw std::runtime_error{"unsupported filter property: " + Utility::BoundedText(name)};
}

ZqiFilter TranslateFilters(const Filters& filters, const DataSet& dataset)
{
    // The dataset's filters are ORed together, and the properties within one filter are ANDed.
    ZqiFilter result{ZqiFilter::UNION};
    for (const Filter& filter : filters) {
        ZqiFilter intersection{ZqiFilter::INTERSECT};
        for (const Property& property : filter.Properties()) {
            // Each property goes through FromDataSetProperty, so a failure reports that property's
            // attributes.
            intersection.Add(ZqiFilter::FromDataSetProperty(property, dataset));
        }
        // A filter with no properties adds an empty intersection, which accepts every row and so
        // makes the whole union accept every row. No filters at all gives an empty union, which
        // also accepts every row.
        result.Add(intersection);
    }
    return result;
}

}  // namespace
}  // namespace internal

ZqiFilter ZqiFilter::FromDataSetProperty(const Property& property, const DataSet& dataset)
{
    // Any std::exception from the translation, std::out_of_range included, becomes a
    // std::runtime_error whose last line keeps the original reason.
    try {
        return internal::TranslateProperty(property, dataset);
    } catch (const std::exception& e) {
        // One line for each attribute: a line break of a value is spelt out,
        // so that it cannot start a line of its own.
        throw std::runtime_error{
            "error: could not create filter from XML Property element:\n"
            "  Name:     " + Utility::BoundedText(property.Attribute("Name")) + "\n"
            "  Value:    " + Utility::BoundedText(property.Attribute("Value")) + "\n"
            "  Operator: " + Utility::BoundedText(property.Attribute("Operator")) + "\n"
            "  reason:   " + std::string{e.what()} + "\n"};
    }
}

// Uses the dataset's const accessor, unlike the overload below.
ZqiFilter ZqiFilter::FromDataSet(const DataSet& dataset)
{
    return internal::TranslateFilters(dataset.Filters(), dataset);
}

ZqiFilter ZqiFilter::FromDataSet(DataSet& dataset)
{
    // The get-or-create accessor: a dataset without filters gains an empty
    // "Filters" element, as readers of the dataset expect.
    return internal::TranslateFilters(dataset.Filters(), dataset);
}

}  // namespace BAM
}  // namespace Zorvik
