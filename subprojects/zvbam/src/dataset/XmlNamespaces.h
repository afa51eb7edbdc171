#pragma once

#include <map>
#include <string>

namespace Zorvik {
namespace BAM {
namespace internal {

// The schemas a dataset document may mix. The numbers order the registry and
// the namespace declarations on a written root element.
enum class XsdSchema : int
{
    NONE = 0,
    AUTOMATION_CONSTRAINTS = 1,
    BASE_DATA_MODEL = 2,
    COLLECTION_METADATA = 3,
    COMMON_MESSAGES = 4,
    DATA_MODEL = 5,
    DATA_STORE = 6,
    DATASETS = 7,
    DECL_DATA = 8,
    PART_NUMBERS = 9,
    PRIMARY_METRICS = 10,
    REAGENT_KIT = 11,
    RIGHTS_AND_ROLES = 12,
    SAMPLE_INFO = 13,
    SEEDING_DATA = 14
};

// One namespace: its prefix (may be empty) and its URI.
class XmlNamespaceInfo
{
public:
    XmlNamespaceInfo() = default;
    XmlNamespaceInfo(std::string prefix, std::string uri);

    const std::string& Prefix() const { return prefix_; }
    const std::string& Uri() const { return uri_; }

private:
    std::string prefix_;
    std::string uri_;
};

// Per-dataset map from schema to namespace, plus the schema whose namespace is
// the document's default one.
class XmlNamespaceRegistry
{
public:
    XmlNamespaceRegistry();

    XsdSchema DefaultXsd() const { return defaultXsd_; }
    void SetDefaultXsd(XsdSchema xsd) { defaultXsd_ = xsd; }

    // Throws std::out_of_range for a schema without an entry.
    const XmlNamespaceInfo& Namespace(XsdSchema xsd) const;
    const XmlNamespaceInfo& DefaultNamespace() const { return Namespace(defaultXsd_); }

    void Register(XsdSchema xsd, const XmlNamespaceInfo& info);

    // Schema of a known element local name (exact, case-sensitive); NONE otherwise.
    XsdSchema XsdForElement(const std::string& localName) const;

    // First schema, by ascending number, whose URI equals the text; NONE otherwise.
    XsdSchema XsdForUri(const std::string& uri) const;

    const std::map<XsdSchema, XmlNamespaceInfo>& Entries() const { return data_; }

    bool operator==(const XmlNamespaceRegistry& other) const;

private:
    std::map<XsdSchema, XmlNamespaceInfo> data_;
    XsdSchema defaultXsd_ = XsdSchema::DATASETS;
};

// The URI every dataset document uses for the XML Schema instance namespace.
const std::string& XsiNamespaceUri();

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
