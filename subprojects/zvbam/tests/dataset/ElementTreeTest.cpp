/*
 * Tests the generic element tree behind dataset documents. It covers how XmlName splits qualified
 * names, how children are found by name, which accessors create missing children and which only
 * read, and how child references behave as siblings are added. It also covers equality, copies and
 * moves. Mutating accessors insert what they look up, while const overloads return empty values or
 * a shared empty instance, or throw. Several tests therefore hold a const reference to the same
 * object to exercise both paths.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dataset/DataSetBase.h"
#include "dataset/DataSetElement.h"

using namespace Zorvik::BAM;
using Zorvik::BAM::internal::DataSetElement;
using Zorvik::BAM::internal::XmlName;
using Zorvik::BAM::internal::XsdSchema;

// Only the first colon splits a name, and a leading colon leaves the prefix empty and the whole
// name local; a:b:c gives a and b:c, :x gives an empty prefix and :x.
TEST(DataSetElementTest, QualifiedNamesSplitAtTheFirstColonOnly)
{
    struct Case
    {
        std::string name;
        std::string prefix;
        std::string local;
    };
    const std::vector<Case> cases{
        {"zqbase:ExternalResource", "zqbase", "ExternalResource"},
        {"ExternalResource", "", "ExternalResource"},
        {":x", "", ":x"},
        {"a:", "a", ""},
        {"a:b:c", "a", "b:c"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const XmlName name{c.name};
        EXPECT_EQ(c.name, name.QualifiedName());
        EXPECT_EQ(c.prefix, name.Prefix()) << c.name;
        EXPECT_EQ(c.local, name.LocalName()) << c.name;
        const XmlName copy = name;  // parts are positions, valid in copies
        EXPECT_EQ(c.local, copy.LocalName());
    }
}

// IndexOf returns the first child whose local name or whole qualified name equals the query, or
// -1. With children A, p:B, B, x:a:b, B finds p:B at 1, and a:b matches the local part of x:a:b at
// 3.
TEST(DataSetElementTest, IndexOfMatchesLocalNameOrWholeName)
{
    DataSetElement empty{"Root"};
    EXPECT_EQ(-1, empty.IndexOf("B"));

    DataSetElement root{"Root"};
    root.AddChild(DataSetElement{"A"});
    root.AddChild(DataSetElement{"p:B"});
    root.AddChild(DataSetElement{"B"});
    root.AddChild(DataSetElement{"x:a:b"});
    EXPECT_EQ(1, root.IndexOf("B"));
    EXPECT_EQ(1, root.IndexOf("p:B"));
    EXPECT_EQ(-1, root.IndexOf("q:B"));
    EXPECT_EQ(3, root.IndexOf("a:b"));
    EXPECT_EQ(-1, root.IndexOf("b"));  // case-sensitive
    EXPECT_TRUE(root.HasChild("A"));
}

// Through the const reference nothing is added: a missing attribute or child text reads as empty,
// and Child by name or index throws out_of_range. The mutable Attribute and TextOfChild insert
// what is missing.
TEST(DataSetElementTest, ConstAccessorsNeverAddButMutableOnesDo)
{
    DataSetElement element{"E"};
    const DataSetElement& constElement = element;

    EXPECT_EQ("", constElement.Attribute("Missing"));
    EXPECT_TRUE(element.Attributes().empty());
    element.Attribute("Missing");  // mutable form inserts
    EXPECT_EQ(1u, element.Attributes().count("Missing"));

    EXPECT_EQ("", constElement.TextOfChild("TotalLength"));
    EXPECT_EQ(0u, element.NumChildren());
    EXPECT_THROW(constElement.Child("TotalLength"), std::out_of_range);
    EXPECT_THROW(constElement.Child(0), std::out_of_range);

    // TextOfChild returns an assignable reference, so this one line creates the child, with no
    // schema, and sets its text.
    element.TextOfChild("TotalLength") = "12";
    ASSERT_EQ(1u, element.NumChildren());
    EXPECT_EQ("TotalLength", element.Child(0).Label().QualifiedName());
    EXPECT_EQ(XsdSchema::NONE, element.Child(0).Xsd());
    EXPECT_EQ("12", constElement.TextOfChild("TotalLength"));
}

// The const FileIndices returns one shared empty instance without adding a child. The mutable form
// appends the child once and returns that same child on later calls. The setter overwrites it at
// its position, index 0 before the sibling, instead of appending.
TEST(DataSetElementTest, TypedGetOrCreateAccessorFollowsThePattern)
{
    ExternalResource resource{"Zorvik.SubreadFile.SubreadBamFile", "a.bam"};
    const ExternalResource& constResource = resource;

    // read-only form: shared empty instance, resource unchanged
    EXPECT_EQ(&internal::EmptyElement<FileIndices>(), &constResource.FileIndices());
    EXPECT_EQ(0u, resource.NumChildren());

    FileIndices& indices = resource.FileIndices();
    EXPECT_EQ(1u, resource.NumChildren());
    EXPECT_EQ(&indices, &resource.FileIndices());  // second call adds nothing
    EXPECT_EQ(1u, resource.NumChildren());

    // setter replaces the content in place
    resource.ExternalResources();  // a sibling after FileIndices
    FileIndices replacement;
    replacement.Add(FileIndex{"Zorvik.Index.ZorvikIndex", "a.bam.zqi"});
    resource.FileIndices(replacement);
    ASSERT_EQ(2u, resource.NumChildren());
    EXPECT_EQ("FileIndices", resource.Child(0).Label().LocalName());
    EXPECT_EQ(1u, constResource.FileIndices().Size());
    EXPECT_EQ("a.bam.zqi", constResource.FileIndices()[0].Attribute("ResourceId"));
}

// References from accessors must survive over a hundred later appends at both levels, so child
// storage has to keep addresses stable as it grows.
TEST(DataSetElementTest, ChildReferencesStayValidWhenSiblingsAreAppended)
{
    SubreadSet dataset;
    ExternalResources& resources = dataset.ExternalResources();
    resources.Add(ExternalResource{"Zorvik.SubreadFile.SubreadBamFile", "a.bam"});
    ExternalResource& first = resources[0];

    // get-or-create accessors append siblings; earlier references survive
    dataset.Filters();
    dataset.Metadata();
    dataset.Provenance();
    for (int i = 0; i < 100; ++i)
        dataset.AddChild(DataSetElement{"Extra" + std::to_string(i)});
    first.FileIndices().Add(FileIndex{"Zorvik.Index.ZorvikIndex", "a.bam.zqi"});
    resources.Add(ExternalResource{"Zorvik.SubreadFile.SubreadBamFile", "b.bam"});

    EXPECT_EQ("a.bam", first.Attribute("ResourceId"));
    EXPECT_EQ(&resources, &dataset.ExternalResources());
    EXPECT_EQ(&first, &dataset.ExternalResources()[0]);
    EXPECT_EQ(1u, dataset.ExternalResources()[0].FileIndices().Size());
}

// Child<T>(i) views a plain child as the typed class without changing the list, and the view
// compares equal to the typed object it was copied from.
TEST(DataSetElementTest, ChildrenReadFromPlainElementsAreSeenThroughTheirTypedClass)
{
    const ExternalResource resource{"Zorvik.SubreadFile.SubreadBamFile", "a.bam"};
    DataSetElement plainCopy = resource;  // as the reader would build it
    DataSetElement list{"ExternalResources"};
    list.AddChild(plainCopy);
    list.AddChild(DataSetElement{"Unrelated"});

    const ExternalResource& typed = list.Child<ExternalResource>(0);
    EXPECT_EQ(resource, typed);
    EXPECT_EQ("a.bam", typed.Attribute("ResourceId"));
    // A child of another name viewed as a resource keeps its value.
    const ExternalResource& odd = list.Child<ExternalResource>(1);
    EXPECT_EQ("Unrelated", odd.Label().QualifiedName());
    EXPECT_EQ(2u, list.NumChildren());
}

// Equality ignores the verbatim flag and attribute insertion order, but compares children in
// order, the schema and the text.
TEST(DataSetElementTest, EqualityIgnoresVerbatimAndAttributeOrderButNotChildOrder)
{
    DataSetElement a{XmlName{"p:N", true}};
    DataSetElement b{XmlName{"p:N", false}};
    EXPECT_EQ(a, b);

    a.Attribute("x", "1");
    a.Attribute("y", "2");
    b.Attribute("y", "2");
    b.Attribute("x", "1");
    EXPECT_EQ(a, b);

    a.AddChild(DataSetElement{"C1"});
    a.AddChild(DataSetElement{"C2"});
    b.AddChild(DataSetElement{"C2"});
    b.AddChild(DataSetElement{"C1"});
    EXPECT_NE(a, b);

    DataSetElement c{"p:N", XsdSchema::DATASETS};
    EXPECT_NE(DataSetElement{"p:N"}, c);  // schema takes part
    DataSetElement d{"p:N"};
    d.Text("t");
    EXPECT_NE(DataSetElement{"p:N"}, d);
}

// A copy duplicates the child tree, so editing the copy's child leaves the original's text empty.
// A move transfers the children and leaves the source with none.
TEST(DataSetElementTest, CopiesAreDeepAndMovesLeaveTheSourceEmpty)
{
    DataSetElement original{"Root"};
    original.AddChild(DataSetElement{"Child"});
    DataSetElement copy = original;
    copy.Child(0).Text("changed");
    EXPECT_EQ("", original.Child(0).Text());

    DataSetElement moved = std::move(copy);
    EXPECT_EQ(1u, moved.NumChildren());
    EXPECT_EQ(0u, copy.NumChildren());  // NOLINT(bugprone-use-after-move)
}

// For a prefixed, a plain and an empty name, a moved-from element reads as empty in name, prefix,
// local name, text and attributes, after both move construction and move assignment.
TEST(DataSetElementTest, AMovedFromElementIsEmptyAndStillUsable)
{
    for (const std::string name : {"zqbase:ExternalResource", "Plain", ""}) {
        SCOPED_TRACE(name);
        DataSetElement source{name, XsdSchema::BASE_DATA_MODEL};
        source.Text("t");
        source.Attribute("a", "1");
        DataSetElement target = std::move(source);
        EXPECT_EQ(name, target.Label().QualifiedName());
        // NOLINTNEXTLINE(bugprone-use-after-move)
        EXPECT_EQ("", source.Label().QualifiedName());
        EXPECT_EQ("", source.Label().Prefix());
        EXPECT_EQ("", source.Label().LocalName());
        EXPECT_EQ("", source.Text());
        EXPECT_TRUE(source.Attributes().empty());

        DataSetElement assigned{"Other"};
        assigned = std::move(target);
        EXPECT_EQ(name, assigned.Label().QualifiedName());
        EXPECT_EQ("", target.Label().LocalName());  // NOLINT(bugprone-use-after-move)
        // The moved-from label's empty local name is still usable as a lookup key and finds
        // nothing in a childless parent.
        EXPECT_EQ(-1, DataSetElement{"Parent"}.IndexOf(target.Label().LocalName()));
    }
}

// Remove drops every child equal to its argument, here both copies of a, and does nothing when
// none match. Indexing past the end throws out_of_range.
TEST(DataSetElementTest, ListRemoveDropsEveryEqualChild)
{
    const Property a{"rq", "0.9", ">="};
    const Property b{"length", "100", "<"};
    Properties list;
    list.Add(a);
    list.Add(b);
    list.Add(a);
    list.Remove(a);
    ASSERT_EQ(1u, list.Size());
    EXPECT_EQ(b, list[0]);

    list.Remove(Property{"none", "", ""});
    EXPECT_EQ(1u, list.Size());
    EXPECT_THROW(list[1], std::out_of_range);

    std::vector<std::string> names;
    for (const Property& p : list)
        names.push_back(p.Attribute("Name"));
    EXPECT_EQ(std::vector<std::string>{"length"}, names);
}
