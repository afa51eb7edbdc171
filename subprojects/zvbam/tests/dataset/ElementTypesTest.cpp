/*
 * Tests the typed dataset elements built on the generic tree: resource lists that skip duplicate
 * ids, filter and index lists that keep duplicates, the default provenance tool, and metadata
 * counts summed on merge. Resource builds resources of one meta type so that only the id differs,
 * and Ids lists the ids in order so a whole list can be checked at once.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dataset/DataSetBase.h"

using namespace Zorvik::BAM;
using Zorvik::BAM::internal::DataSetElement;
using Zorvik::BAM::internal::XsdSchema;

namespace {

ExternalResource Resource(const std::string& id)
{
    return ExternalResource{"Zorvik.SubreadFile.SubreadBamFile", id};
}

std::vector<std::string> Ids(const ExternalResources& resources)
{
    std::vector<std::string> ids;
    for (const ExternalResource& r : resources)
        ids.push_back(r.Attribute("ResourceId"));
    return ids;
}

}  // namespace

// Add keeps the first resource for each ResourceId, compared case-sensitively. += applies the same
// rule to each resource of the other list in order, so merging a list into itself adds nothing.
TEST(ExternalResourcesTest, AddSkipsResourcesWhoseIdIsPresent)
{
    ExternalResources list;
    list.Add(Resource("a.bam"));
    list.Add(Resource("a.bam"));
    list.Add(Resource("A.bam"));  // case matters
    EXPECT_EQ((std::vector<std::string>{"a.bam", "A.bam"}), Ids(list));

    ExternalResources noIds;
    DataSetElement bare{"ExternalResource"};
    // AdoptElement turns a plain element without a ResourceId into a resource.
    noIds.Add(ExternalResource{internal::AdoptElement{}, DataSetElement{bare}});
    noIds.Add(ExternalResource{internal::AdoptElement{}, DataSetElement{bare}});
    EXPECT_EQ(1u, noIds.Size());  // both count as the empty id

    ExternalResources other;
    other.Add(Resource("b.bam"));
    other.Add(Resource("a.bam"));
    other.Add(Resource("c.bam"));
    list += other;
    EXPECT_EQ((std::vector<std::string>{"a.bam", "A.bam", "b.bam", "c.bam"}), Ids(list));
    list += list;
    EXPECT_EQ(4u, list.Size());
}

// The list holds its own copy, so a change made after Add does not show. FileIndices has no
// duplicate check, so both equal indices stay.
TEST(ExternalResourcesTest, ResourcesKeepIndicesAndNestedResourcesWhenAdded)
{
    ExternalResource resource = Resource("a.bam");
    resource.FileIndices().Add(FileIndex{"Zorvik.Index.ZorvikIndex", "a.bam.zqi"});
    resource.FileIndices().Add(FileIndex{"Zorvik.Index.ZorvikIndex", "a.bam.zqi"});
    resource.ExternalResources().Add(Resource("a.scraps.bam"));

    ExternalResources list;
    list.Add(resource);
    resource.Attribute("Name", "changed later");  // the list holds a copy
    const ExternalResources& constList = list;
    EXPECT_EQ(2u, constList[0].FileIndices().Size());  // duplicates kept
    EXPECT_EQ("a.scraps.bam", constList[0].ExternalResources()[0].Attribute("ResourceId"));
    EXPECT_EQ("", constList[0].Attribute("Name"));
}

// Filters keep duplicates. += with itself appends the two original filters exactly once instead of
// also walking the entries it appends, giving 4 and not a growing list.
TEST(FiltersTest, MergingAListIntoItselfDoublesItOnce)
{
    Filter filter;
    filter.Properties().Add(Property{"rq", "0.99", ">="});
    Filters filters;
    filters.Add(filter);
    filters.Add(Filter{});
    filters += filters;
    ASSERT_EQ(4u, filters.Size());
    EXPECT_EQ(filters[0], filters[2]);
    EXPECT_EQ(filters[1], filters[3]);
}

// The const Properties of an empty filter reads as size 0 without adding a child; the mutable form
// adds one child and returns it again on the next call.
TEST(FiltersTest, PropertiesAccessorsOnAFilterWithoutProperties)
{
    Filter filter;
    const Filter& constFilter = filter;
    EXPECT_EQ(0u, constFilter.Properties().Size());
    EXPECT_EQ(0u, filter.NumChildren());
    Properties& created = filter.Properties();
    EXPECT_EQ(&created, &filter.Properties());
    EXPECT_EQ(1u, filter.NumChildren());

    const Property p{"qname", "m1/2/ccs", "="};
    // Property takes Name, Value and Operator in that order and belongs to BASE_DATA_MODEL.
    EXPECT_EQ("qname", p.Attribute("Name"));
    EXPECT_EQ("m1/2/ccs", p.Attribute("Value"));
    EXPECT_EQ("=", p.Attribute("Operator"));
    EXPECT_EQ(XsdSchema::BASE_DATA_MODEL, p.Xsd());
}

// Read through const, ParentTool of an empty provenance has only the default Version attribute,
// and the provenance gains no child.
TEST(ProvenanceTest, ReadOnlyParentToolOfAnEmptyProvenanceHasOnlyAVersion)
{
    const Provenance provenance;
    EXPECT_EQ((std::map<std::string, std::string>{{"Version", "3.0.1"}}),
              provenance.ParentTool().Attributes());
    EXPECT_EQ(0u, provenance.NumChildren());
}

// The constructor takes records then length but stores TotalLength first: {"3", "5000"} gives
// TotalLength 5000 at child 0 and NumRecords 3 at child 1. Metadata made by a dataset accessor has
// both children empty.
TEST(DataSetMetadataTest, NewMetadataHoldsTotalLengthThenNumRecords)
{
    const DataSetMetadata metadata{"3", "5000"};
    ASSERT_EQ(2u, metadata.NumChildren());
    EXPECT_EQ("TotalLength", metadata.Child(0).Label().QualifiedName());
    EXPECT_EQ("5000", metadata.Child(0).Text());
    EXPECT_EQ("NumRecords", metadata.Child(1).Label().QualifiedName());
    EXPECT_EQ("3", metadata.Child(1).Text());
    EXPECT_EQ(XsdSchema::NONE, metadata.Child(1).Xsd());

    SubreadSet dataset;
    DataSetMetadata& created = dataset.Metadata();
    EXPECT_EQ("", created.TotalLength());
    EXPECT_EQ("", created.NumRecords());
    EXPECT_EQ("TotalLength", created.Child(0).Label().QualifiedName());
}

// Merging trims whitespace around each count and adds them. An empty or blank count is treated as
// absent, so "" plus 4 gives 4 and "" plus "\n" stays "". Sums past 32 bits come out exact, e.g.
// 4294967296 plus 1 gives 4294967297.
TEST(DataSetMetadataTest, MergingSumsTheCounts)
{
    struct Case
    {
        std::string records1, length1, records2, length2, records, length;
    };
    const std::vector<Case> cases{
        {"3", "5000", "4", "700", "7", "5700"},
        {"", "", "4", "700", "4", "700"},
        {"3", "5000", "", "", "3", "5000"},
        {"", "", "", "", "", ""},
        {"0", "0", "0", "0", "0", "0"},
        {"4294967296", "9000000000000", "1", "1", "4294967297", "9000000000001"},
        // counts laid out on lines of their own in a hand-edited document
        {"\n  3\n", "\t5000 ", "4", "700", "7", "5700"},
        {"", "", " 4\r\n", "\n", "4", ""},
    };
    for (const auto& c : cases) {
        DataSetMetadata metadata{c.records1, c.length1};
        metadata += DataSetMetadata{c.records2, c.length2};
        EXPECT_EQ(c.records, metadata.NumRecords());
        EXPECT_EQ(c.length, metadata.TotalLength());
        EXPECT_EQ(2u, metadata.NumChildren());
    }

    // Non-numeric and negative counts must throw and leave the target unchanged. Adding the
    // largest 64-bit unsigned value to 3 records must throw as well.
    DataSetMetadata bad{"3", "5000"};
    EXPECT_THROW(bad += DataSetMetadata("x", "1"), std::runtime_error);
    EXPECT_THROW(bad += DataSetMetadata("1", "-1"), std::runtime_error);
    EXPECT_EQ("3", bad.NumRecords());  // unchanged after the failure
    EXPECT_EQ("5000", bad.TotalLength());
    EXPECT_THROW(bad += DataSetMetadata("18446744073709551615", "0"), std::runtime_error);
}
