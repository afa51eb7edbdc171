/*
 * Tests DataSetBase: creating a dataset from its XML type name, which source types may be merged
 * into which, and what a merge does to external resources, filters, metadata counts and the
 * DataSets child. Datasets are built directly or through Named, which relabels the element with
 * any qualified name and keeps its schema and attributes. ChildNames reads the labels of the
 * direct children so element order can be compared as a vector. The merge tests rely on +=
 * throwing std::runtime_error for types that cannot merge, and on the target staying as it was
 * when that happens.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dataset/DataSetBase.h"
#include "dataset/DataSetXml.h"

using namespace Zorvik::BAM;
using Zorvik::BAM::internal::DataSetElement;
using Zorvik::BAM::internal::XmlName;

namespace {

// Builds a default DataSetBase and replaces its DataSetElement part with one labelled name, so the
// merge rules can be tried on any label, with or without a prefix. The attributes are copied over
// first so that MetaType and the other defaults survive. Assigning through the base-class
// reference replaces only the element part of the object.
std::unique_ptr<DataSetBase> Named(const std::string& name)
{
    auto dataset = std::make_unique<DataSetBase>();
    DataSetElement renamed{XmlName{name, true}, dataset->Xsd()};
    renamed.Attributes() = dataset->Attributes();
    static_cast<DataSetElement&>(*dataset) = std::move(renamed);
    return dataset;
}

// Qualified labels of the direct children in their stored order; grandchildren are not included.
std::vector<std::string> ChildNames(const DataSetElement& element)
{
    std::vector<std::string> names;
    for (const DataSetElement& child : element.Children())
        names.push_back(child.Label().QualifiedName());
    return names;
}

}  // namespace

TEST(DataSetBaseTest, CreateByTypeName)
{
    // Every name the factory accepts. Each one must come back as the element label, as the suffix
    // of MetaType, and with the datasets schema as both the element's schema and the default
    // namespace.
    const std::vector<std::string> names{"DataSet",          "AlignmentSet", "BarcodeSet",
                                         "ConsensusAlignmentSet", "ConsensusReadSet",
                                         "ContigSet",        "HdfSubreadSet", "ReferenceSet",
                                         "SubreadSet",       "TranscriptSet",
                                         "TranscriptAlignmentSet"};
    for (const auto& name : names) {
        const auto dataset = DataSetBase::Create(name);
        EXPECT_EQ(name, dataset->Label().QualifiedName());
        EXPECT_EQ("Zorvik.DataSet." + name, dataset->Attribute("MetaType"));
        EXPECT_EQ(internal::XsdSchema::DATASETS, dataset->Xsd());
        EXPECT_EQ(internal::XsdSchema::DATASETS, dataset->Namespaces().DefaultXsd());
    }
    // Names are matched case-sensitively, and the empty name is rejected as well.
    EXPECT_THROW(DataSetBase::Create("transcriptset"), std::runtime_error);
    EXPECT_THROW(DataSetBase::Create(""), std::runtime_error);
    // Each new dataset draws its own UniqueId, so two default-constructed sets differ.
    EXPECT_NE(TranscriptSet{}.Attribute("UniqueId"), TranscriptSet{}.Attribute("UniqueId"));
}

TEST(DataSetBaseTest, MergeTypeRules)
{
    struct Case
    {
        std::string into;
        std::string from;
        bool merges;
    };
    // The rule these cases pin down: a source merges when its local name equals the target's or is
    // the generic DataSet. A prefix on either side is ignored. A typed source never merges into a
    // generic target, and case matters.
    const std::vector<Case> cases{
        {"SubreadSet", "SubreadSet", true},
        {"SubreadSet", "DataSet", true},
        {"SubreadSet", "zqds:DataSet", true},
        {"DataSet", "SubreadSet", false},
        {"zqds:SubreadSet", "SubreadSet", true},
        {"SubreadSet", "other:SubreadSet", true},
        {"AlignmentSet", "SubreadSet", false},
        {"TranscriptSet", "transcriptset", false},
    };
    for (const auto& c : cases) {
        auto into = Named(c.into);
        const auto from = Named(c.from);
        // Copy of the element part, so a refused merge can be shown to leave no partial change.
        const DataSetElement before = *into;
        if (c.merges) {
            EXPECT_NO_THROW(*into += *from) << c.into << " <- " << c.from;
        } else {
            EXPECT_THROW(*into += *from, std::runtime_error) << c.into << " <- " << c.from;
            EXPECT_EQ(before, static_cast<const DataSetElement&>(*into));  // unchanged
        }
    }
}

TEST(DataSetBaseTest, MergeKeepsOneResourcePerFileAllFiltersAndSumsMetadata)
{
    // Both sets list shared.bam. The merge keeps that resource once and appends b.bam after it,
    // while filters are all appended with no deduplication.
    SubreadSet first;
    first.ExternalResources().Add(
        ExternalResource{"Zorvik.SubreadFile.SubreadBamFile", "shared.bam"});
    Filter filterA;
    filterA.Properties().Add(Property{"rq", "0.9", ">="});
    first.Filters().Add(filterA);
    first.Metadata(DataSetMetadata{"2", "200"});

    SubreadSet second;
    second.ExternalResources().Add(
        ExternalResource{"Zorvik.SubreadFile.SubreadBamFile", "shared.bam"});
    second.ExternalResources().Add(ExternalResource{"Zorvik.SubreadFile.SubreadBamFile", "b.bam"});
    Filter filterB;
    filterB.Properties().Add(Property{"length", "100", ">"});
    second.Filters().Add(filterB);
    second.Metadata(DataSetMetadata{"3", "300"});

    first += second;
    const SubreadSet& merged = first;
    ASSERT_EQ(2u, merged.ExternalResources().Size());
    EXPECT_EQ("shared.bam", merged.ExternalResources()[0].Attribute("ResourceId"));
    EXPECT_EQ("b.bam", merged.ExternalResources()[1].Attribute("ResourceId"));
    ASSERT_EQ(2u, merged.Filters().Size());
    EXPECT_EQ(filterA, merged.Filters()[0]);
    EXPECT_EQ(filterB, merged.Filters()[1]);
    // The metadata strings are summed as numbers: 2 + 3 records and 200 + 300 length give "5" and
    // "500".
    EXPECT_EQ("5", merged.Metadata().NumRecords());
    EXPECT_EQ("500", merged.Metadata().TotalLength());
    // The source is recorded as exactly one sub-dataset, equal to it as an element.
    ASSERT_EQ(1u, merged.SubDataSets().Size());
    EXPECT_EQ(static_cast<const DataSetElement&>(second), merged.SubDataSets()[0]);
}

TEST(DataSetBaseTest, MergeIntoAnEmptyDatasetAppendsChildrenInOrder)
{
    // Merging two empty SubreadSets creates the children in a fixed order, and the metadata lists
    // TotalLength before NumRecords.
    SubreadSet into;
    const SubreadSet from;
    into += from;
    EXPECT_EQ((std::vector<std::string>{"DataSetMetadata", "ExternalResources", "Filters",
                                        "DataSets"}),
              ChildNames(into));
    EXPECT_EQ((std::vector<std::string>{"TotalLength", "NumRecords"}),
              ChildNames(into.Metadata()));
}

TEST(DataSetBaseTest, SubDataSetsDropTheRegistryAndCloneKeepsIt)
{
    // The namespace registered here is not part of the element, so the copy stored in SubDataSets
    // still compares equal. Clone copies the registry as well, so the namespaces of the clone
    // compare equal too.
    SubreadSet dataset;
    dataset.Namespaces().Register(internal::XsdSchema::DATASETS,
                                  internal::XmlNamespaceInfo{"ds", "urn:x"});
    SubDataSets list;
    list.Add(dataset);
    EXPECT_EQ(static_cast<const DataSetElement&>(dataset), list[0]);

    const auto clone = dataset.Clone();
    EXPECT_EQ(static_cast<const DataSetElement&>(dataset),
              static_cast<const DataSetElement&>(*clone));
    EXPECT_TRUE(dataset.Namespaces() == clone->Namespaces());
}

TEST(DataSetBaseTest, MergingADatasetIntoItselfDoublesOnlyItsFiltersAndCounts)
{
    SubreadSet dataset;
    dataset.ExternalResources().Add(ExternalResource{"Zorvik.SubreadFile.SubreadBamFile", "a.bam"});
    Filter filter;
    filter.Properties().Add(Property{"rq", "0.9", ">="});
    dataset.Filters().Add(filter);
    dataset.Metadata(DataSetMetadata{"2", "200"});

    // The resource a.bam is already present, so it stays single. The filter is appended a second
    // time, and the counts double to 4 and 400.
    dataset += dataset;
    const SubreadSet& merged = dataset;
    EXPECT_EQ(1u, merged.ExternalResources().Size());
    ASSERT_EQ(2u, merged.Filters().Size());
    EXPECT_EQ(filter, merged.Filters()[0]);
    EXPECT_EQ(filter, merged.Filters()[1]);
    EXPECT_EQ("4", merged.Metadata().NumRecords());
    EXPECT_EQ("400", merged.Metadata().TotalLength());

    // the snapshot is taken after the other steps, without itself inside
    ASSERT_EQ(1u, merged.SubDataSets().Size());
    const DataSetElement& snapshot = merged.SubDataSets()[0];
    EXPECT_EQ("SubreadSet", snapshot.Label().QualifiedName());
    EXPECT_EQ(2u, snapshot.Child("Filters").NumChildren());
    EXPECT_EQ("4", snapshot.Child("DataSetMetadata").TextOfChild("NumRecords"));
    // The stored copy has an empty DataSets child. Had it been taken after the sub-dataset was
    // added, it would contain itself.
    EXPECT_EQ(0u, snapshot.Child("DataSets").NumChildren());
}
