/*
 * Holds the namespace data for dataset XML: a fixed table from element local names to their
 * schema, and a registry mapping each schema to a prefix and URI. The table is built once during
 * static initialisation. The registry starts with an entry for every XsdSchema value, and Register
 * can override an entry per schema. XsdForElement and XsdForUri translate names and URIs back to
 * schemas, falling back to NONE.
 */
#include "dataset/XmlNamespaces.h"

#include <unordered_map>
#include <utility>

namespace Zorvik {
namespace BAM {
namespace internal {

namespace {

const std::string& NamespaceHost()
{
    static const std::string host{"http://schemas.zorvik.com"};
    return host;
}

// Joins the host and the schema file name with one slash, so "ZorvikDatasets.xsd" becomes the host
// followed by "/ZorvikDatasets.xsd".
std::string SchemaUri(const char* file) { return NamespaceHost() + "/" + file; }

// Built during static initialisation and only read afterwards, so lookups
// from any thread are safe.
const std::unordered_map<std::string, XsdSchema> elementToXsd = [] {
    std::unordered_map<std::string, XsdSchema> table;
    // emplace keeps the first schema given for a name, so a name listed under two schemas would
    // map to whichever of these calls comes earlier.
    auto add = [&table](XsdSchema xsd, std::initializer_list<const char*> names) {
        for (const char* name : names)
            table.emplace(name, xsd);
    };
    add(XsdSchema::BASE_DATA_MODEL,
        {"AutomationParameter", "AutomationParameters", "BinCount", "BinCounts", "BinLabel",
         "BinLabels", "BinWidth", "ExternalResource", "ExternalResources", "FileIndex",
         "FileIndices", "MaxBinValue", "MaxOutlierValue", "MetricDescription", "NumBins",
         "Properties", "Property", "Sample95thPct", "SampleMean", "SampleMed", "SampleSize",
         "SampleStd"});
    add(XsdSchema::DATASETS,
        {"AdapterDimerFraction", "AlignmentSet", "BarcodeConstruction", "BarcodeSet",
         "ConsensusAlignmentSet", "ConsensusReadSet", "Contig", "Contigs", "ContigSet",
         "ControlReadLenDist", "ControlReadQualDist", "DataSetMetadata", "DataSet", "DataSets",
         "Filter", "Filters", "HdfSubreadSet", "InsertReadLenDist", "InsertReadQualDist",
         "MedianInsertDist", "NumRecords", "NumSequencingZmws", "Organism", "ParentTool",
         "Ploidy", "ProdDist", "Provenance", "ReadLenDist", "ReadQualDist", "ReadTypeDist",
         "ReferenceSet", "ShortInsertFraction", "SubreadSet", "SummaryStats", "TotalLength",
         "TranscriptSet", "TranscriptAlignmentSet"});
    add(XsdSchema::COLLECTION_METADATA,
        {"Automation", "AutomationName", "CellIndex", "CellPac", "CollectionFileCopy",
         "CollectionMetadata", "CollectionNumber", "CollectionPathUri", "Collections",
         "Concentration", "ConfigFileName", "CopyFiles", "InstCtrlVer", "MetricsVerbosity",
         "Name", "OutputOptions", "PlateId", "Primary", "Readout", "ResultsFolder", "RunDetails",
         "RunId", "SampleReuseEnabled", "SequencingCondition", "SigProcVer",
         "SizeSelectionEnabled", "StageHotstartEnabled", "UseCount", "WellName", "WellSample"});
    add(XsdSchema::SAMPLE_INFO,
        {"BioSample", "BioSamplePointer", "BioSamplePointers", "BioSamples"});
    return table;
}();

}  // namespace

// Takes both strings by value and moves them in, so callers passing temporaries avoid a copy.
XmlNamespaceInfo::XmlNamespaceInfo(std::string prefix, std::string uri)
    : prefix_{std::move(prefix)}, uri_{std::move(uri)}
{}

XmlNamespaceRegistry::XmlNamespaceRegistry()
{
    // Every enumerator from NONE to SEEDING_DATA gets an entry here, so Namespace throws only for
    // a value outside the enum.
    data_[XsdSchema::NONE] = XmlNamespaceInfo{"", ""};
    data_[XsdSchema::AUTOMATION_CONSTRAINTS] =
        XmlNamespaceInfo{"", SchemaUri("ZorvikAutomationConstraints.xsd")};
    data_[XsdSchema::BASE_DATA_MODEL] =
        XmlNamespaceInfo{"zqbase", SchemaUri("ZorvikBaseDataModel.xsd")};
    data_[XsdSchema::COLLECTION_METADATA] =
        XmlNamespaceInfo{"zqmeta", SchemaUri("ZorvikCollectionMetadata.xsd")};
    data_[XsdSchema::COMMON_MESSAGES] = XmlNamespaceInfo{"", SchemaUri("ZorvikCommonMessages.xsd")};
    data_[XsdSchema::DATA_MODEL] = XmlNamespaceInfo{"zqdm", SchemaUri("ZorvikDataModel.xsd")};
    data_[XsdSchema::DATA_STORE] = XmlNamespaceInfo{"", SchemaUri("ZorvikDataStore.xsd")};
    data_[XsdSchema::DATASETS] = XmlNamespaceInfo{"zqds", SchemaUri("ZorvikDatasets.xsd")};
    data_[XsdSchema::DECL_DATA] = XmlNamespaceInfo{"", SchemaUri("ZorvikDeclData.xsd")};
    data_[XsdSchema::PART_NUMBERS] = XmlNamespaceInfo{"zqpn", SchemaUri("ZorvikPartNumbers.xsd")};
    data_[XsdSchema::PRIMARY_METRICS] = XmlNamespaceInfo{"", SchemaUri("ZorvikPrimaryMetrics.xsd")};
    data_[XsdSchema::REAGENT_KIT] = XmlNamespaceInfo{"zqrk", SchemaUri("ZorvikReagentKit.xsd")};
    data_[XsdSchema::RIGHTS_AND_ROLES] =
        XmlNamespaceInfo{"", SchemaUri("ZorvikRightsAndRoles.xsd")};
    data_[XsdSchema::SAMPLE_INFO] = XmlNamespaceInfo{"zqsample", SchemaUri("ZorvikSampleInfo.xsd")};
    data_[XsdSchema::SEEDING_DATA] = XmlNamespaceInfo{"", SchemaUri("ZorvikSeedingData.xsd")};
}

const XmlNamespaceInfo& XmlNamespaceRegistry::Namespace(XsdSchema xsd) const
{
    // at() keeps this lookup const and never inserts a default entry for an unknown schema.
    return data_.at(xsd);
}

void XmlNamespaceRegistry::Register(XsdSchema xsd, const XmlNamespaceInfo& info)
{
    // Replaces any existing entry for the schema, including the defaults set in the constructor.
    data_[xsd] = info;
}

XsdSchema XmlNamespaceRegistry::XsdForElement(const std::string& localName) const
{
    const auto found = elementToXsd.find(localName);
    // The lookup is exact, so "filter" and a prefixed "zqds:Filter" both give NONE.
    return found == elementToXsd.cend() ? XsdSchema::NONE : found->second;
}

XsdSchema XmlNamespaceRegistry::XsdForUri(const std::string& uri) const
{
    // A linear walk over the registered entries. If Register gave two schemas the same URI, the
    // lower-numbered one wins.
    for (const auto& entry : data_) {
        if (entry.second.Uri() == uri) return entry.first;
    }
    return XsdSchema::NONE;
}

bool XmlNamespaceRegistry::operator==(const XmlNamespaceRegistry& other) const
{
    // Both maps are ordered by schema, so once the sizes are equal they can be walked in step. The
    // size check also keeps the loop from running past the end of other's map.
    if (defaultXsd_ != other.defaultXsd_ || data_.size() != other.data_.size()) return false;
    auto it = other.data_.cbegin();
    for (const auto& entry : data_) {
        if (entry.first != it->first || entry.second.Prefix() != it->second.Prefix() ||
            entry.second.Uri() != it->second.Uri())
            return false;
        ++it;
    }
    return true;
}

const std::string& XsiNamespaceUri()
{
    static const std::string uri{"http://www.w3.org/2001/XMLSchema-instance"};
    return uri;
}

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
