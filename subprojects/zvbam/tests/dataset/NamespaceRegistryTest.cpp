/*
 * Checks the XML namespace registry: its default table of schemas with prefixes and URIs, the
 * mapping from element names to schemas, and the reverse lookup from URI to schema. The lookups
 * are also checked after an entry is replaced with Register and after the default is moved with
 * SetDefaultXsd. Each test builds its own registry, so changes made in one test do not carry over.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "dataset/XmlNamespaces.h"

using Zorvik::BAM::internal::XmlNamespaceInfo;
using Zorvik::BAM::internal::XmlNamespaceRegistry;
using Zorvik::BAM::internal::XsdSchema;

TEST(XmlNamespaceRegistryTest, DefaultsHoldFifteenEntriesAndDatasetsAsDefault)
{
    const XmlNamespaceRegistry registry;
    // The default table holds fifteen entries, seven of them with a prefix. NONE has an empty
    // prefix and an empty URI.
    EXPECT_EQ(15u, registry.Entries().size());
    EXPECT_EQ(XsdSchema::DATASETS, registry.DefaultXsd());
    EXPECT_EQ("zqds", registry.DefaultNamespace().Prefix());
    EXPECT_EQ("http://schemas.zorvik.com/ZorvikDatasets.xsd", registry.DefaultNamespace().Uri());
    EXPECT_EQ("", registry.Namespace(XsdSchema::NONE).Prefix());
    EXPECT_EQ("", registry.Namespace(XsdSchema::NONE).Uri());

    int withPrefix = 0;
    for (const auto& entry : registry.Entries()) {
        // Counts the entries that have a prefix, and requires every URI except NONE's to start
        // with the shared schema base.
        if (!entry.second.Prefix().empty()) ++withPrefix;
        if (entry.first != XsdSchema::NONE) {
            EXPECT_EQ(0u, entry.second.Uri().rfind("http://schemas.zorvik.com/Zorvik", 0));
        }
    }
    EXPECT_EQ(7, withPrefix);
}

TEST(XmlNamespaceRegistryTest, ElementNamesMapToTheirSchemas)
{
    const XmlNamespaceRegistry registry;
    // Names must match exactly. A lower-case "properties", a prefixed "zqds:Filters", an unknown
    // name and the empty string all give NONE.
    const std::pair<const char*, XsdSchema> cases[]{
        {"DataSetMetadata", XsdSchema::DATASETS},
        {"Properties", XsdSchema::BASE_DATA_MODEL},
        {"ExternalResource", XsdSchema::BASE_DATA_MODEL},
        {"CollectionMetadata", XsdSchema::COLLECTION_METADATA},
        {"BioSample", XsdSchema::SAMPLE_INFO},
        {"TranscriptSet", XsdSchema::DATASETS},
        {"properties", XsdSchema::NONE},
        {"zqds:Filters", XsdSchema::NONE},
        {"Extensions", XsdSchema::NONE},
        {"", XsdSchema::NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, registry.XsdForElement(c.first)) << c.first;
}

TEST(XmlNamespaceRegistryTest, UrisMapBackToTheLowestSchemaThatHoldsThem)
{
    XmlNamespaceRegistry registry;
    const std::string datasetsUri = registry.Namespace(XsdSchema::DATASETS).Uri();
    EXPECT_EQ(XsdSchema::DATASETS, registry.XsdForUri(datasetsUri));
    // Unknown and empty URIs both give NONE.
    EXPECT_EQ(XsdSchema::NONE, registry.XsdForUri("http://elsewhere/x.xsd"));
    EXPECT_EQ(XsdSchema::NONE, registry.XsdForUri(""));

    // Register replaces the DATASETS entry. Its old URI then maps to NONE, since no entry holds it
    // any more, and the new URI maps to DATASETS.
    registry.Register(XsdSchema::DATASETS, XmlNamespaceInfo{"ds", "urn:other"});
    EXPECT_EQ("ds", registry.Namespace(XsdSchema::DATASETS).Prefix());
    EXPECT_EQ(XsdSchema::DATASETS, registry.XsdForUri("urn:other"));
    EXPECT_EQ(XsdSchema::NONE, registry.XsdForUri(datasetsUri));

    registry.Register(XsdSchema::NONE, XmlNamespaceInfo{"n", "urn:none"});
    // A URI registered under NONE also maps to NONE, the same answer an unknown URI gets, so this
    // return value cannot tell the two cases apart.
    EXPECT_EQ(XsdSchema::NONE, registry.XsdForUri("urn:none"));

    registry.SetDefaultXsd(XsdSchema::NONE);
    // DefaultNamespace follows whichever schema SetDefaultXsd names, NONE included.
    EXPECT_EQ("urn:none", registry.DefaultNamespace().Uri());
}
