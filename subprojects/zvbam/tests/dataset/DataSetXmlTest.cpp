/*
 * Tests the dataset XML reader and writer through in-memory streams: ReadText feeds a string to
 * ReadDataSetXml and WriteText captures WriteDataSetXml output, so a case can read, write and read
 * again without files, except where xmllint needs one on disk. Round-trip cases require that
 * writing a re-read document reproduces the first write byte for byte. Reader cases check names,
 * prefixes, registered namespaces and error messages. Writer cases check prefix choice,
 * declaration order, escaping and tab indentation. XmllintAccepts and XmllintAcceptsText judge
 * well-formedness, including namespace errors that xmllint reports without a failing exit status.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "DataSetTestUtils.h"
#include "dataset/DataSetBase.h"
#include "dataset/DataSetXml.h"

using namespace Zorvik::BAM;
using namespace Zorvik::BAM::internal;
using namespace Zorvik::BAM::tests;

namespace {

// Wraps the string in a stream because ReadDataSetXml reads from an input stream; reader errors
// reach the calling test as exceptions.
std::unique_ptr<DataSetBase> ReadText(const std::string& xml)
{
    std::istringstream in{xml};
    return ReadDataSetXml(in);
}

// Returns the whole written document as one string, so tests can search it or compare two writes
// exactly.
std::string WriteText(const DataSetBase& dataset)
{
    std::ostringstream out;
    WriteDataSetXml(dataset, out);
    return out.str();
}

// The element trees are compared through the DataSetElement base, and the namespace registries as
// a second step, so a round trip that loses a prefix binding fails even when the elements match.
void ExpectEqualDataSets(const DataSetBase& a, const DataSetBase& b)
{
    EXPECT_EQ(static_cast<const DataSetElement&>(a), static_cast<const DataSetElement&>(b));
    EXPECT_TRUE(a.Namespaces() == b.Namespaces());
}

}  // namespace

// Each fixture must pass xmllint unchanged first, so a later failure points at the writer rather
// than the fixture. The written text goes to the temp folder only for xmllint. It must read back
// to an equal dataset, and writing that copy must give the same text, so the output is fixed after
// one pass.
TEST(DataSetXmlRoundTripTest, FixturesSurviveReadWriteRead)
{
    const std::vector<std::string> fixtures{"subreadset_prefixes.xml",
                                            "consensusreadset_filters.xml", "plain_dataset.xml",
                                            "escapes_comments.xml"};
    TempDir dir;
    for (const auto& fixture : fixtures) {
        SCOPED_TRACE(fixture);
        ASSERT_TRUE(XmllintAccepts(DataSetFixture(fixture)));
        const auto first = ReadText(ReadFileText(DataSetFixture(fixture)));
        const std::string written = WriteText(*first);
        const std::string path = dir.File("out_" + fixture);
        WriteFileText(path, written);
        EXPECT_TRUE(XmllintAccepts(path)) << written;

        const auto second = ReadText(written);
        ExpectEqualDataSets(*first, *second);
        EXPECT_EQ(written, WriteText(*second));
    }
}

// A document with no declarations reads without an xmlns attribute. The writer adds the
// declarations, and after one read they are plain root attributes, so later writes give the same
// text.
TEST(DataSetXmlRoundTripTest, MinimalDocumentGainsItsDeclarationsOnceThenStaysFixed)
{
    const auto first = ReadText("<SubreadSet><A x=\"1\">t</A></SubreadSet>");
    EXPECT_FALSE(first->HasAttribute("xmlns"));
    const std::string written = WriteText(*first);
    EXPECT_TRUE(XmllintAcceptsText(written)) << written;
    const auto second = ReadText(written);
    // The written default namespace must be the DATASETS URI of a freshly constructed registry.
    EXPECT_EQ(XmlNamespaceRegistry{}.Namespace(XsdSchema::DATASETS).Uri(),
              second->Attribute("xmlns"));
    EXPECT_TRUE(second->HasAttribute("xmlns:xsi"));
    EXPECT_TRUE(second->HasAttribute("xsi:schemaLocation"));
    EXPECT_EQ(written, WriteText(*second));
    const auto third = ReadText(WriteText(*second));
    ExpectEqualDataSets(*second, *third);
}

// The fixture keeps its own prefixes: the root label stays verbatim as zqds:SubreadSet while
// LocalName drops the prefix, and the registry now maps COLLECTION_METADATA to the document's
// zqmeta prefix.
TEST(DataSetXmlReaderTest, SubreadSetWithPrefixesKeepsNamesAndRegistersNamespaces)
{
    const auto dataset = ReadText(ReadFileText(DataSetFixture("subreadset_prefixes.xml")));
    EXPECT_EQ("zqds:SubreadSet", dataset->Label().QualifiedName());
    EXPECT_TRUE(dataset->Label().Verbatim());
    EXPECT_EQ("SubreadSet", dataset->Label().LocalName());
    EXPECT_EQ(XsdSchema::DATASETS, dataset->Xsd());
    EXPECT_EQ("6f1c3a44-8d2e-4a51-9b7c-0e3f5a6b7c8d", dataset->Attribute("UniqueId"));
    EXPECT_EQ("zqmeta", dataset->Namespaces().Namespace(XsdSchema::COLLECTION_METADATA).Prefix());

    const DataSetBase& ds = *dataset;
    ASSERT_EQ(1u, ds.ExternalResources().Size());
    const ExternalResource& resource = ds.ExternalResources()[0];
    EXPECT_EQ("movieC.subreads.bam", resource.Attribute("ResourceId"));
    EXPECT_EQ("movieC.subreads.bam.zqi",
              resource.FileIndices()[0].Attribute("ResourceId"));
    EXPECT_EQ("movieC.scraps.bam",
              resource.ExternalResources()[0].Attribute("ResourceId"));
    // Metadata counts come back as text, exactly as written in the fixture.
    EXPECT_EQ("98765", ds.Metadata().NumRecords());
    EXPECT_EQ("123456789", ds.Metadata().TotalLength());
    EXPECT_EQ(XsdSchema::NONE, ds.Metadata().Xsd());

    // Each Child lookup in this chain must find its name, because the const Child throws
    // out_of_range for a missing one.
    const DataSetElement& run =
        ds.Metadata().Child("Collections").Child("CollectionMetadata").Child("RunDetails");
    EXPECT_EQ("Run 2018-10-15 & more", run.TextOfChild("Name"));
}

// Operator values such as >= and < come back unescaped. DefaultXsd reports which schema the root's
// unprefixed xmlns binds.
TEST(DataSetXmlReaderTest, FiltersAndPropertiesAreReadable)
{
    const auto dataset = ReadText(ReadFileText(DataSetFixture("consensusreadset_filters.xml")));
    const DataSetBase& ds = *dataset;
    ASSERT_EQ(2u, ds.Filters().Size());
    const Properties& properties = ds.Filters()[0].Properties();
    ASSERT_EQ(2u, properties.Size());
    EXPECT_EQ("rq", properties[0].Attribute("Name"));
    EXPECT_EQ(">=", properties[0].Attribute("Operator"));
    EXPECT_EQ("<", properties[1].Attribute("Operator"));
    EXPECT_EQ(2u, ds.ExternalResources()[0].FileIndices().Size());
    EXPECT_EQ(XsdSchema::DATASETS, ds.Namespaces().DefaultXsd());
}

// Entity references are decoded in attributes and text, and CDATA content is kept literally. In
// mixed content Text returns only the character data while the one child element is kept. UTF-8
// text passes through unchanged.
TEST(DataSetXmlReaderTest, TextCommentsCdataAndMixedContent)
{
    const auto dataset = ReadText(ReadFileText(DataSetFixture("escapes_comments.xml")));
    EXPECT_EQ("a & b <c> \"d\" 'e'", dataset->Attribute("Name"));
    EXPECT_EQ("x\ny", dataset->Attribute("Tags"));  // a character reference is kept
    const DataSetElement& description = dataset->Child("Description");
    EXPECT_EQ("Tom & Jerry <3 \"quoted\"", description.Text());
    ASSERT_EQ(1u, description.NumChildren());
    EXPECT_EQ("\"&<", description.Child(0).Attribute("Kind"));
    EXPECT_EQ("if (a < b && c > d) { \"ok\"; }", dataset->TextOfChild("Script"));
    EXPECT_EQ("first run", dataset->TextOfChild("Mixed"));
    EXPECT_EQ(1u, dataset->Child("Mixed").NumChildren());
    EXPECT_TRUE(dataset->Child("Empty").HasAttribute("Value"));
    EXPECT_EQ("Zürich – 東京", dataset->TextOfChild("Unicode"));
}

// Covers each form of root declaration: a plain xmlns sets the default schema; xmlns:ds moves the
// DATASETS prefix to ds for elements created later; and an unknown URI is registered under NONE.
TEST(DataSetXmlReaderTest, NamespaceDeclarationsOfTheRoot)
{
    const std::string datasetsUri = XmlNamespaceRegistry{}.Namespace(XsdSchema::DATASETS).Uri();

    const auto plain = ReadText("<SubreadSet xmlns=\"" + datasetsUri + "\"/>");
    EXPECT_EQ("SubreadSet", plain->Label().QualifiedName());
    EXPECT_EQ(XsdSchema::DATASETS, plain->Namespaces().DefaultXsd());
    EXPECT_EQ(datasetsUri, plain->Attribute("xmlns"));

    const auto renamed = ReadText("<SubreadSet xmlns:ds=\"" + datasetsUri + "\"/>");
    EXPECT_EQ("ds", renamed->Namespaces().Namespace(XsdSchema::DATASETS).Prefix());
    renamed->Metadata();  // built in memory: written with the declared prefix
    EXPECT_NE(std::string::npos, WriteText(*renamed).find("<ds:DataSetMetadata>"));

    const auto unknown = ReadText("<SubreadSet xmlns:zqbase=\"urn:unknown\"/>");
    EXPECT_EQ("zqbase", unknown->Namespaces().Namespace(XsdSchema::NONE).Prefix());
    // zqbase now appears for two schemas: for NONE through the document's binding and for
    // BASE_DATA_MODEL through the registry's own prefix.
    EXPECT_EQ("zqbase", unknown->Namespaces().Namespace(XsdSchema::BASE_DATA_MODEL).Prefix());

    const auto colonOnly = ReadText("<SubreadSet xmlns:=\"urn:x\"/>");  // one piece
    EXPECT_EQ(XsdSchema::NONE, colonOnly->Namespaces().DefaultXsd());
    // xmlns followed by anything but a colon is not a declaration, so the default schema stays
    // unset.
    const auto noColon = ReadText("<SubreadSet xmlnsfoo=\"urn:x\"/>");
    EXPECT_EQ(XsdSchema::NONE, noColon->Namespaces().DefaultXsd());

    // A second colon, or an empty part after xmlns:, must be rejected with a message quoting the
    // whole attribute name. Reaching ADD_FAILURE means the reader accepted it.
    for (const std::string bad : {"xmlns:a:b", "xmlns::a"}) {
        try {
            ReadText("<SubreadSet " + bad + "=\"urn:x\"/>");
            ADD_FAILURE() << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ("malformed xmlns attribute: " + bad, std::string{e.what()});
        }
    }
}

// A missing UniqueId gets a fresh 36-character id. An empty Version stays empty, while a missing
// one defaults to 3.0.1. Text directly inside the root is dropped, MetaType takes a default, and a
// repeated attribute keeps its last value.
TEST(DataSetXmlReaderTest, RootDefaultsAndLaterDuplicateAttributes)
{
    const auto dataset = ReadText("<SubreadSet Version=\"\">root text<A/></SubreadSet>");
    EXPECT_EQ(36u, dataset->Attribute("UniqueId").size());  // fresh id
    EXPECT_EQ("", dataset->Attribute("Version"));
    EXPECT_EQ("", dataset->Text());  // root text is not read
    EXPECT_EQ("Zorvik.DataSet.DataSet", dataset->Attribute("MetaType"));

    const auto duplicate = ReadText("<SubreadSet><A x=\"1\" x=\"2\"/></SubreadSet>");
    EXPECT_EQ("2", duplicate->Child("A").Attribute("x"));

    const auto withoutVersion = ReadText("<SubreadSet/>");
    EXPECT_EQ("3.0.1", withoutVersion->Attribute("Version"));
}

TEST(DataSetXmlReaderTest, BrokenInputFailsWithAClearError)
{
    // Empty, blank, non-XML, mismatched and unclosed input must all fail with one message prefix;
    // rfind from position 0 matches only at the start of the message.
    const std::vector<std::string> broken{"", "   ", "not xml", "<a><b></a>", "<a>"};
    for (const auto& text : broken) {
        try {
            ReadText(text);
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(0u, std::string{e.what()}.rfind("could not read XML file, error code:", 0))
                << e.what();
        }
    }
}

// With MaxXmlNestingDepth at N, nested(N-1) builds N levels counting the DataSet root and must be
// accepted. nested(N) builds N+1 levels and must fail with a nesting message. The 200000-level
// input must throw rather than exhaust the stack.
TEST(DataSetXmlReaderTest, ExcessiveNestingFailsInsteadOfOverflowingTheStack)
{
    // Builds a DataSet root around depth nested a elements; depth 2 gives
    // <DataSet><a><a></a></a></DataSet>.
    auto nested = [](std::size_t depth) {
        std::string xml = "<DataSet>";
        for (std::size_t i = 0; i < depth; ++i)
            xml += "<a>";
        for (std::size_t i = 0; i < depth; ++i)
            xml += "</a>";
        return xml + "</DataSet>";
    };
    EXPECT_NO_THROW(ReadText(nested(MaxXmlNestingDepth - 1)));
    try {
        ReadText(nested(MaxXmlNestingDepth));
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string::npos, std::string{e.what()}.find("nested deeper than"));
    }
    EXPECT_THROW(ReadText(nested(200000)), std::runtime_error);
}

TEST(DataSetXmlWriterTest, TypedSetBuiltInMemory)
{
    SubreadSet dataset;
    dataset.Metadata(DataSetMetadata{"1", "2"});
    dataset.ExternalResources().Add(ExternalResource{"Zorvik.SubreadFile.SubreadBamFile", "a.bam"});
    const std::string xml = WriteText(dataset);
    const std::string datasetsUri = dataset.Namespaces().Namespace(XsdSchema::DATASETS).Uri();
    const std::string baseUri = dataset.Namespaces().Namespace(XsdSchema::BASE_DATA_MODEL).Uri();

    // The output must open with the XML declaration followed at once by the zqds-prefixed root.
    EXPECT_EQ(0u, xml.find("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<zqds:SubreadSet "));
    EXPECT_NE(std::string::npos, xml.find(" xmlns=\"" + datasetsUri + "\""));
    EXPECT_NE(std::string::npos, xml.find(" xsi:schemaLocation=\"" + datasetsUri + "\""));
    EXPECT_NE(std::string::npos,
              xml.find(" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""));
    const auto base = xml.find(" xmlns:zqbase=\"" + baseUri + "\"");
    const auto ds = xml.find(" xmlns:zqds=\"" + datasetsUri + "\"");
    ASSERT_NE(std::string::npos, base);
    ASSERT_NE(std::string::npos, ds);
    EXPECT_LT(base, ds);  // ascending schema number
    // The root's Version attribute is written ahead of the namespace declarations.
    EXPECT_LT(xml.find(" Version="), xml.find(" xmlns="));
    // One tab per nesting level. DataSetMetadata{"1", "2"} writes TotalLength 2 before NumRecords
    // 1, since the constructor takes records first but stores length first.
    EXPECT_NE(std::string::npos, xml.find("\t<zqds:DataSetMetadata>\n\t\t<zqds:TotalLength>2</zqds:TotalLength>\n\t\t<zqds:NumRecords>1</zqds:NumRecords>\n"));
    EXPECT_NE(std::string::npos, xml.find("\t\t<zqbase:ExternalResource MetaType="));
    EXPECT_TRUE(XmllintAcceptsText(xml)) << xml;
}

// An element of no schema, or of a schema without a prefix, is written with its bare name. An
// attribute with an empty name is left out, an empty value is kept, and no name may start with a
// lone colon.
TEST(DataSetXmlWriterTest, ElementsWithoutSchemaPrefixGetTheirBareLocalName)
{
    SubreadSet dataset;
    dataset.AddChild(DataSetElement{"Unknown"});
    dataset.Extensions().Add(ExtensionElement{});
    DataSetElement noPrefixSchema{"Thing", XsdSchema::COMMON_MESSAGES};
    noPrefixSchema.Attribute("", "dropped");
    noPrefixSchema.Attribute("Empty", "");
    dataset.AddChild(noPrefixSchema);
    const std::string xml = WriteText(dataset);
    EXPECT_NE(std::string::npos, xml.find("\t<Unknown />"));
    EXPECT_NE(std::string::npos, xml.find("\t<zqbase:Extensions>"));
    EXPECT_NE(std::string::npos, xml.find("<zqbase:ExtensionElement />"));
    EXPECT_NE(std::string::npos, xml.find("\t<Thing Empty=\"\" />"));
    EXPECT_EQ(std::string::npos, xml.find("<:"));
    EXPECT_TRUE(XmllintAcceptsText(xml)) << xml;
}

// Quotes, angle brackets, newline and tab in an attribute, and the sequence ]]> in text, must be
// escaped: xmllint has to accept the output, and a reread must give back the same strings. XML
// forbids a raw ]]> in character data.
TEST(DataSetXmlWriterTest, SpecialCharactersAreEscaped)
{
    DataSetBase dataset;
    dataset.Attribute("Name", "a & b < c > d \"e\" 'f'\n\tg");
    DataSetElement text{"Note"};
    text.Text("x < y && \"z\" ]]> w");
    dataset.AddChild(text);
    const std::string xml = WriteText(dataset);
    EXPECT_TRUE(XmllintAcceptsText(xml)) << xml;
    const auto back = ReadText(xml);
    EXPECT_EQ("x < y && \"z\" ]]> w", back->TextOfChild("Note"));
    EXPECT_EQ(dataset.Attribute("Name"), back->Attribute("Name"));
}

// XmlQualifiedName keeps a verbatim name or an existing prefix. A known local name takes its
// schema's prefix even with no schema given, and an explicit schema also picks the prefix. A plain
// Extensions built without a schema stays bare, unlike the typed accessor in the previous test.
TEST(DataSetXmlWriterTest, QualifiedNameRules)
{
    const XmlNamespaceRegistry registry;
    struct Case
    {
        DataSetElement element;
        std::string expected;
    };
    const std::vector<Case> cases{
        {DataSetElement{XmlName{"Verbatim", true}}, "Verbatim"},
        {DataSetElement{"x:Prefixed"}, "x:Prefixed"},
        {DataSetElement{"TotalLength"}, "zqds:TotalLength"},
        {DataSetElement{"Properties"}, "zqbase:Properties"},
        {DataSetElement{"Filters", XsdSchema::BASE_DATA_MODEL}, "zqbase:Filters"},
        {DataSetElement{"Extensions"}, "Extensions"},
        {DataSetElement{""}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, XmlQualifiedName(c.element, registry));

    DataSetBase unnamed;
    // Assigning through the DataSetElement base replaces only the element part of the dataset,
    // here with an empty verbatim name.
    static_cast<DataSetElement&>(unnamed) = DataSetElement{XmlName{"", true}};
    std::ostringstream out;
    // The writer must throw for the unnamed root before putting anything into the stream.
    EXPECT_THROW(WriteDataSetXml(unnamed, out), std::runtime_error);
    EXPECT_TRUE(out.str().empty());
}

TEST(DataSetXmlWriterTest, ElementsOfNoKnownSchemaNeverBorrowAPrefix)
{
    // The document binds "zqbase" to a namespace no schema has, which the
    // reader registers under NONE; elements of no schema must not take it.
    const auto dataset = ReadText("<SubreadSet xmlns:zqbase=\"urn:unknown\"/>");
    ASSERT_EQ("zqbase", dataset->Namespaces().Namespace(XsdSchema::NONE).Prefix());
    dataset->AddChild(DataSetElement{"Unknown"});
    // Extensions adds a base-schema child, so the output also needs the registry's zqbase prefix
    // for BASE_DATA_MODEL while the document binds zqbase to urn:unknown; xmllint below checks the
    // result.
    dataset->Extensions();
    EXPECT_EQ("Unknown", XmlQualifiedName(dataset->Child("Unknown"), dataset->Namespaces()));
    const std::string xml = WriteText(*dataset);
    EXPECT_NE(std::string::npos, xml.find("\t<Unknown />")) << xml;
    EXPECT_EQ(std::string::npos, xml.find("zqbase:Unknown")) << xml;
    EXPECT_TRUE(XmllintAcceptsText(xml)) << xml;
}

TEST(DataSetXmlWriterTest, PrefixesTakenFromTheRegistryAreAlwaysDeclared)
{
    // Documents that use only the default namespace declare no prefixes;
    // children added in memory below their verbatim elements must still be
    // written with declared prefixes.
    const std::string datasetsUri = XmlNamespaceRegistry{}.Namespace(XsdSchema::DATASETS).Uri();
    const std::string head = "<SubreadSet xmlns=\"" + datasetsUri + "\">";
    struct Case
    {
        std::string name;
        // Applied to a freshly read dataset; expected is a fragment that must appear in the
        // written text.
        std::function<void(DataSetBase&)> change;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"merged metadata gains TotalLength",
         [](DataSetBase& ds) {
             DataSetBase other;
             other.Metadata(DataSetMetadata{"2", "50"});
             // The merge brings in a TotalLength that the read metadata lacked, as a child created
             // in memory.
             ds += other;
         },
         "<zqds:TotalLength>50</zqds:TotalLength>"},
        {"text of a new child",
         [](DataSetBase& ds) { ds.Metadata().TextOfChild("TotalLength", "7"); },
         "<zqds:TotalLength>7</zqds:TotalLength>"},
        {"file indices of a read resource",
         [](DataSetBase& ds) {
             ds.ExternalResources()[0].FileIndices().Add(
                 FileIndex{"Zorvik.Index.ZorvikIndex", "a.bam.zqi"});
         },
         "<zqbase:FileIndex "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reads its own dataset, so one change cannot leak into the next.
        const auto dataset = ReadText(
            head +
            "<ExternalResources><ExternalResource ResourceId=\"a.bam\"/></ExternalResources>"
            "<DataSetMetadata><NumRecords>1</NumRecords></DataSetMetadata></SubreadSet>");
        c.change(*dataset);
        const std::string xml = WriteText(*dataset);
        EXPECT_NE(std::string::npos, xml.find(c.expected)) << xml;
        EXPECT_TRUE(XmllintAcceptsText(xml)) << xml;
        // once read back, the declarations are attributes and stay fixed
        const std::string second = WriteText(*ReadText(xml));
        EXPECT_TRUE(XmllintAcceptsText(second)) << second;
        EXPECT_EQ(second, WriteText(*ReadText(second)));
    }
}
