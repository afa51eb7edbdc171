/*
 * Tests opening a DataSet from a path or a list of paths. The kind of input is chosen by file
 * suffix in any case: BAM, dataset XML, list of file names (fofn) or FASTA. Each failing input
 * reports a fixed message, and lists are expanded recursively, with their entries resolved against
 * the list's own folder. A list of several inputs merges the later datasets into the first under
 * DataSetBase's type rules, and cyclic or too deeply nested lists stop with an error. The fixture
 * fills a temporary directory with small BAM files of different sort orders through MakeBam; the
 * type checks depend on those headers, and the last tests cover saving and how failing paths are
 * quoted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ErrorOf.h"
#include "DataSetIOTestUtils.h"
#include "dataset/DataSet.h"
#include "dataset/DataSetIO.h"
#include "io/FileUtils.h"

using namespace Zorvik::BAM;
using namespace Zorvik::BAM::tests;

namespace {

// The top-level ResourceId attributes in order, exactly as stored, with no path resolution.
std::vector<std::string> ResourceIds(const DataSet& dataset)
{
    std::vector<std::string> ids;
    for (const ExternalResource& resource : dataset.ExternalResources())
        ids.push_back(resource.Attribute("ResourceId"));
    return ids;
}

// Builds a minimal dataset XML whose root element is type and lists each resource as a
// SubreadBamFile entry. The extra text goes after ExternalResources and before the closing tag,
// which is where the filter and metadata tests put their elements.
std::string ResourceXml(const std::string& type, const std::vector<std::string>& resources,
                        const std::string& extra = std::string{})
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + type +
                      " MetaType=\"Zorvik.DataSet." + type + "\">\n<ExternalResources>\n";
    for (const auto& r : resources)
        xml += "<ExternalResource MetaType=\"Zorvik.SubreadFile.SubreadBamFile\" ResourceId=\"" +
               r + "\"/>\n";
    return xml + "</ExternalResources>\n" + extra + "</" + type + ">\n";
}

class DataSetIOTest : public ::testing::Test
{
protected:
    // The folders are created first so that samtools can write into them. The sort orders are
    // chosen so the type tests can tell the files apart: only the header saying exactly
    // "coordinate" opens as an AlignmentSet. The empty, "unknown", "queryname" and capitalised
    // "Coordinate" files open as SubreadSets.
    void SetUp() override
    {
        std::filesystem::create_directories(dir.File("sub/inner"));
        MakeBam(dir.File("sorted.bam"), "coordinate", 2);
        MakeBam(dir.File("unsorted.bam"), "", 3);
        MakeBam(dir.File("sub/a.bam"), "unknown", 1);
        MakeBam(dir.File("sub/b.bam"), "queryname", 1);
        MakeBam(dir.File("sub/inner/c.bam"), "Coordinate", 1);
        WriteFileText(dir.File("ref.fasta"), ">r1\nACGT\n");
    }

    // A per-test temporary directory; File gives a path inside it.
    TempDir dir;
};

}  // namespace

TEST_F(DataSetIOTest, OpensInputsBySuffixInAnyCase)
{
    // Upper- and mixed-case suffixes (.XML, .FoFn, .BAM, .Fa) must be recognised like their
    // lowercase forms.
    WriteFileText(dir.File("sub/set.XML"), ResourceXml("SubreadSet", {"a.bam"}));
    WriteFileText(dir.File("list.FoFn"), Lines({"sub/a.bam"}));
    std::filesystem::copy_file(dir.File("sorted.bam"), dir.File("upper.BAM"));
    struct Case
    {
        std::string path;
        DataSetType type;
        std::string resourceMetaType;
    };
    // A FASTA path makes a ReferenceSet even when the file does not exist, as missing.Fa shows.
    // The one-entry list gives a SubreadSet because its only entry is unsorted.
    const std::vector<Case> cases{
        {dir.File("sorted.bam"), DataSetType::ALIGNMENT_SET, "Zorvik.SubreadFile.SubreadBamFile"},
        {dir.File("unsorted.bam"), DataSetType::SUBREAD_SET, "Zorvik.SubreadFile.SubreadBamFile"},
        {dir.File("sub/inner/c.bam"), DataSetType::SUBREAD_SET, "Zorvik.SubreadFile.SubreadBamFile"},
        {dir.File("upper.BAM"), DataSetType::ALIGNMENT_SET, "Zorvik.SubreadFile.SubreadBamFile"},
        {dir.File("sub/set.XML"), DataSetType::SUBREAD_SET, "Zorvik.SubreadFile.SubreadBamFile"},
        {dir.File("list.FoFn"), DataSetType::SUBREAD_SET, "Zorvik.SubreadFile.SubreadBamFile"},
        {dir.File("ref.fasta"), DataSetType::REFERENCE_SET, "Zorvik.ReferenceFile.ReferenceFastaFile"},
        {dir.File("missing.Fa"), DataSetType::REFERENCE_SET, "Zorvik.ReferenceFile.ReferenceFastaFile"},
    };
    for (const auto& c : cases) {
        const DataSet dataset{c.path};
        EXPECT_EQ(c.type, dataset.Type()) << c.path;
        ASSERT_EQ(1u, dataset.ExternalResources().Size()) << c.path;
        EXPECT_EQ(c.resourceMetaType, dataset.ExternalResources()[0].Attribute("MetaType"));
    }
    // only a dataset XML resolves against its own folder; the suffix test
    // behind that choice ignores case as the loader's does
    for (const auto& c : cases) {
        // The XML's base is its folder, sub. Every other input, the list file included, keeps the
        // working directory as its base.
        const bool isXml = c.path == dir.File("sub/set.XML");
        EXPECT_EQ(isXml ? dir.File("sub") : CurrentDirectory(), DataSet{c.path}.BaseDirectory())
            << c.path;
    }
    // A single BAM or FASTA path is stored as given; here it is already absolute.
    EXPECT_EQ(dir.File("sorted.bam"), ResourceIds(DataSet{dir.File("sorted.bam")})[0]);
    EXPECT_EQ(dir.File("missing.Fa"), DataSet{dir.File("missing.Fa")}.FastaFiles()[0]);
}

TEST_F(DataSetIOTest, UnsupportedOrBrokenInputsFailWithTheirMessages)
{
    // empty.fofn has no lines at all. blank.fofn ends in an empty line, which counts as an entry
    // with an empty name. crlf.fofn keeps the CR at the end of each name.
    WriteFileText(dir.File("empty.fofn"), "");
    WriteFileText(dir.File("blank.fofn"), Lines({"sub/a.bam", ""}));
    WriteFileText(dir.File("crlf.fofn"), "sub/a.bam\r\nsub/b.bam\r\n");
    const std::string unsupported = "unsupported extension on input file: ";
    struct Case
    {
        std::string path;
        std::string message;
    };
    // The empty path and the empty entry in blank.fofn both give the bare prefix, because there is
    // no name to append. A missing XML or list fails when opened, each with its own prefix.
    const std::vector<Case> cases{
        {dir.File("reads.fa.gz"), unsupported + dir.File("reads.fa.gz")},
        {dir.File("reads.fastq"), unsupported + dir.File("reads.fastq")},
        {dir.File("noext"), unsupported + dir.File("noext")},
        {"", unsupported},
        {dir.File("empty.fofn"), "empty input URI list"},
        {dir.File("blank.fofn"), unsupported},
        // the CR that the list leaves on the name is spelt out in the message
        {dir.File("crlf.fofn"), unsupported + dir.File("sub/a.bam\\x0d")},
        {dir.File("none.xml"), "could not open XML file for reading: " + dir.File("none.xml")},
        {dir.File("none.fofn"), "could not open FOFN for reading: " + dir.File("none.fofn")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.message, ErrorOf([&] { DataSet{c.path}; })) << c.path;
    // An empty vector of inputs fails the same way as an empty list file.
    EXPECT_EQ("empty input URI list",
              ErrorOf([] { DataSet{std::vector<std::string>{}}; }));
    EXPECT_EQ("empty XML string", ErrorOf([] { DataSet::FromXml(""); }));
    // Only checks that a missing BAM fails; its message is not fixed here.
    EXPECT_NE("no error", ErrorOf([&] { DataSet{dir.File("missing.bam")}; }));
}

TEST_F(DataSetIOTest, ListsResolveAgainstTheirOwnFolder)
{
    WriteFileText(dir.File("sub/inner/inner.fofn"), Lines({"c.bam"}));
    WriteFileText(dir.File("sub/list.fofn"),
                  Lines({"a.bam", "./b.bam", "file://" + dir.File("sub/a.bam"), "inner/inner.fofn"}));
    const DataSet dataset{dir.File("sub/list.fofn")};
    EXPECT_EQ((std::vector<std::string>{dir.File("sub/a.bam"), dir.File("sub/b.bam"),
                                        dir.File("sub/inner/c.bam")}),
              ResourceIds(dataset));
    // Entries from a list are already resolved, so the dataset keeps the working directory as its
    // base rather than the list's folder.
    EXPECT_EQ(CurrentDirectory(), dataset.BaseDirectory());
    EXPECT_EQ(3u, dataset.BamFiles().size());

    WriteFileText(dir.File("sub/nested.fofn"), Lines({"inner/inner.fofn"}));
    const DataSet nested{dir.File("sub/nested.fofn")};
    EXPECT_EQ((std::vector<std::string>{dir.File("sub/inner/c.bam")}), ResourceIds(nested));

    // A list opened by bare name has "." as its folder, so its entries come out prefixed with
    // "./".
    ScopedWorkingDirectory cwd{dir.Path()};
    WriteFileText("bare.fofn", Lines({"sorted.bam"}));
    EXPECT_EQ((std::vector<std::string>{"./sorted.bam"}), ResourceIds(DataSet{"bare.fofn"}));
}

TEST_F(DataSetIOTest, SingleInputListsAreNotMergedAndSeveralMergeIntoTheFirst)
{
    // A one-entry list yields the same dataset as opening that entry directly: no DataSets child
    // is added and the child count matches.
    WriteFileText(dir.File("one.fofn"), Lines({"unsorted.bam"}));
    const DataSet one{dir.File("one.fofn")};
    EXPECT_FALSE(one.Base().HasChild("DataSets"));
    EXPECT_EQ(DataSet{dir.File("unsorted.bam")}.Base().NumChildren(), one.Base().NumChildren());

    // The repeated a.bam is dropped from the resources, but both later inputs still become
    // sub-datasets.
    WriteFileText(dir.File("two.fofn"), Lines({"sub/a.bam", "sub/b.bam", "sub/a.bam"}));
    const DataSet two{dir.File("two.fofn")};
    EXPECT_EQ(DataSetType::SUBREAD_SET, two.Type());
    EXPECT_EQ((std::vector<std::string>{dir.File("sub/a.bam"), dir.File("sub/b.bam")}),
              ResourceIds(two));
    // inputs 2 and 3 go into the first; the first is not copied into itself
    EXPECT_EQ(2u, two.Base().SubDataSets().Size());
    EXPECT_EQ(0u, two.Filters().Size());

    // The coordinate-sorted file opens as an AlignmentSet and the other as a SubreadSet, so they
    // cannot merge.
    WriteFileText(dir.File("mixed.fofn"), Lines({"sorted.bam", "unsorted.bam"}));
    EXPECT_EQ("cannot merge different dataset types",
              ErrorOf([&] { DataSet{dir.File("mixed.fofn")}; }));
}

TEST_F(DataSetIOTest, GenericDataSetMergesIntoTypedOnesOnly)
{
    // With the generic DataSet first, the typed SubreadSet is refused, following DataSetBase's
    // rule. With the SubreadSet first, the generic set merges in and the result stays a SubreadSet
    // holding both BAMs.
    WriteFileText(dir.File("generic.xml"), ResourceXml("DataSet", {"sub/b.bam"}));
    WriteFileText(dir.File("generic_first.fofn"), Lines({"generic.xml", "unsorted.bam"}));
    EXPECT_EQ("cannot merge different dataset types",
              ErrorOf([&] { DataSet{dir.File("generic_first.fofn")}; }));
    WriteFileText(dir.File("typed_first.fofn"), Lines({"unsorted.bam", "generic.xml"}));
    const DataSet merged{dir.File("typed_first.fofn")};
    EXPECT_EQ(DataSetType::SUBREAD_SET, merged.Type());
    EXPECT_EQ(2u, merged.BamFiles().size());
}

TEST_F(DataSetIOTest, MergedInputsSumTheirMetadataAndKeepFiltersOnce)
{
    // The operator is written as &gt;= so the text stays valid XML.
    const std::string filter =
        "<Filters><Filter><Properties><Property Name=\"rq\" Operator=\"&gt;=\" Value=\"0.9\"/>"
        "</Properties></Filter></Filters>\n";
    WriteFileText(dir.File("sub/one.xml"),
                  ResourceXml("SubreadSet", {"a.bam"},
                              filter + "<DataSetMetadata><TotalLength>100</TotalLength>"
                                       "<NumRecords>1</NumRecords></DataSetMetadata>\n"));
    WriteFileText(dir.File("two.xml"),
                  ResourceXml("SubreadSet", {"sub/b.bam"},
                              "<DataSetMetadata><TotalLength>250</TotalLength>"
                              "<NumRecords>2</NumRecords></DataSetMetadata>\n"));
    // Records 1 + 2 and lengths 100 + 250 give "3" and "350". Only one.xml has a filter, so the
    // merged set ends with one.
    WriteFileText(dir.File("both.fofn"), Lines({"sub/one.xml", "two.xml"}));
    const DataSet merged{dir.File("both.fofn")};
    EXPECT_EQ("3", merged.Metadata().NumRecords());
    EXPECT_EQ("350", merged.Metadata().TotalLength());
    EXPECT_EQ(1u, merged.Filters().Size());
    // the XML inside the list resolves its resources against its own folder
    EXPECT_EQ((std::vector<std::string>{dir.File("sub/a.bam"), dir.File("sub/b.bam")}),
              ResourceIds(merged));
    const auto files = merged.BamFiles();
    ASSERT_EQ(2u, files.size());
    EXPECT_EQ(dir.File("sub/a.bam"), files[0].Filename());

    // Passing the paths as a vector gives the same resources and sums as a list file naming them.
    const DataSet fromList{std::vector<std::string>{dir.File("sub/one.xml"), dir.File("two.xml")}};
    EXPECT_EQ(ResourceIds(merged), ResourceIds(fromList));
    EXPECT_EQ("3", fromList.Metadata().NumRecords());

    // the merged dataset, sub-datasets included, writes as well-formed XML
    WriteFileText(dir.File("bams.fofn"), Lines({"sub/a.bam", "sub/b.bam"}));
    // XmllintAccepts runs xmllint on the saved file, both for a set merged from BAMs and for one
    // merged from XMLs with their sub-datasets.
    const std::string out = dir.File("merged.xml");
    DataSet{dir.File("bams.fofn")}.Save(out);
    EXPECT_TRUE(XmllintAccepts(out)) << ReadFileText(out);
    merged.Save(out);
    EXPECT_TRUE(XmllintAccepts(out)) << ReadFileText(out);
}

TEST_F(DataSetIOTest, SelfReferencingListsFailInsteadOfRecursing)
{
    // self.fofn names itself directly. pong.fofn and sub/ping.fofn name each other through a
    // relative ../ path, so the cycle must be found on resolved paths, and it is reported from
    // either end.
    WriteFileText(dir.File("self.fofn"), Lines({"self.fofn"}));
    WriteFileText(dir.File("sub/ping.fofn"), Lines({"../pong.fofn"}));
    WriteFileText(dir.File("pong.fofn"), Lines({"unsorted.bam", "sub/ping.fofn"}));
    for (const std::string name : {"self.fofn", "pong.fofn", "sub/ping.fofn"}) {
        const std::string message = ErrorOf([&] { DataSet{dir.File(name)}; });
        EXPECT_EQ(0u, message.find("list of input files names itself")) << message;
    }
    // a long chain of distinct lists ends with a clear error too
    const std::size_t depth = internal::MaxFofnNestingDepth + 1;
    for (std::size_t i = 0; i < depth; ++i)
        WriteFileText(dir.File("chain" + std::to_string(i) + ".fofn"),
                      Lines({"chain" + std::to_string(i + 1) + ".fofn"}));
    WriteFileText(dir.File("chain" + std::to_string(depth) + ".fofn"), Lines({"unsorted.bam"}));
    const std::string chain = ErrorOf([&] { DataSet{dir.File("chain0.fofn")}; });
    EXPECT_EQ(0u, chain.find("lists of input files nested deeper than 64 levels")) << chain;
    EXPECT_EQ(1u, DataSet{dir.File("chain2.fofn")}.ExternalResources().Size());

    // the same list named twice side by side is no cycle
    WriteFileText(dir.File("leaf.fofn"), Lines({"sub/a.bam"}));
    // Only lists on the current chain count toward a cycle, so naming leaf.fofn twice is allowed.
    // Its one BAM appears in both copies and is kept once.
    WriteFileText(dir.File("twice.fofn"), Lines({"leaf.fofn", "leaf.fofn"}));
    EXPECT_EQ(1u, DataSet{dir.File("twice.fofn")}.ExternalResources().Size());
}

TEST_F(DataSetIOTest, BaseDirectoryOfADatasetXmlIsItsFolder)
{
    // ResourceIds keep the text as written. ResolvedResourceIds join relative ids to the XML's
    // folder and leave absolute ones unchanged.
    WriteFileText(dir.File("sub/set.xml"),
                  ResourceXml("SubreadSet", {"a.bam", "./b.bam", dir.File("unsorted.bam")}));
    const DataSet dataset{dir.File("sub/set.xml")};
    EXPECT_EQ(dir.File("sub"), dataset.BaseDirectory());
    EXPECT_EQ((std::vector<std::string>{"a.bam", "./b.bam", dir.File("unsorted.bam")}),
              ResourceIds(dataset));  // stored as written
    EXPECT_EQ((std::vector<std::string>{dir.File("sub/a.bam"), dir.File("sub/b.bam"),
                                        dir.File("unsorted.bam")}),
              dataset.ResolvedResourceIds());
    EXPECT_EQ(3u, dataset.BamFiles().size());

    // Opened by bare name, the XML's folder is ".", so a.bam resolves to ./a.bam; the absolute id
    // stays as it is.
    ScopedWorkingDirectory cwd{dir.File("sub")};
    const DataSet bare{"set.xml"};
    EXPECT_EQ(".", bare.BaseDirectory());
    EXPECT_EQ("./a.bam", bare.ResolvedResourceIds()[0]);
    EXPECT_EQ(dir.File("unsorted.bam"), bare.ResolvedResourceIds()[2]);
}

TEST_F(DataSetIOTest, WritingReplacesFilesAndReportsMissingFolders)
{
    const DataSet dataset{DataSetType::SUBREAD_SET};
    const std::string target = dir.File("out.xml");
    // Saving over a longer file must truncate it, so none of the 10000 'x' bytes may remain.
    WriteFileText(target, std::string(10000, 'x'));
    dataset.Save(target);
    EXPECT_TRUE(XmllintAccepts(target));
    EXPECT_EQ(std::string::npos, ReadFileText(target).find("xxxx"));

    // Missing parent folders are not created; the save fails and names the path.
    const std::string missing = dir.File("no/such/folder/out.xml");
    EXPECT_EQ("could not open XML file for writing: " + missing,
              ErrorOf([&] { dataset.Save(missing); }));

    // SaveToStream produces the same bytes that Save wrote to the file.
    std::ostringstream out;
    dataset.SaveToStream(out);
    EXPECT_EQ(ReadFileText(target), out.str());
}

// A file name may hold a line break. A failed save quotes the path with its
// control bytes spelt out, so the break cannot start a line of its own; a
// save that the disk cannot take fails as one that cannot start.
TEST_F(DataSetIOTest, FailedSavesQuoteTheirPathWithControlBytesSpeltOut)
{
    // Every write to /dev/full fails for lack of space. The symlink gives a path that opens but
    // cannot be written, which produces the write-failure message.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const DataSet dataset{DataSetType::SUBREAD_SET};
    const std::string full = dir.File("full\n>|> FORGED.xml");
    std::filesystem::create_symlink("/dev/full", full);
    // In both messages the line break appears as a backslash followed by n. An open failure and a
    // write failure carry different prefixes.
    const std::vector<std::pair<std::string, std::string>> cases{
        {dir.File("missing\n>|> FORGED/out.xml"),
         "could not open XML file for writing: " + dir.File("missing\\n>|> FORGED/out.xml")},
        {full, "could not write XML file: " + dir.File("full\\n>|> FORGED.xml")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, ErrorOf([&] { dataset.Save(c.first); }));
}
