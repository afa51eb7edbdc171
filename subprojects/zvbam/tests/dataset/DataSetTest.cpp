/*
 * Tests the DataSet interface: the mapping between DataSetType values and type names, the
 * attributes a new or loaded dataset carries, deep copies, and listing BAM, FASTA and all files
 * from the resources. It also covers working out the resource path to store in an XML so that it
 * resolves from the XML's folder, and wrapping a BamFile as a resource or a dataset. Relative
 * paths in these tests are resolved through a temporary directory, sometimes made the working
 * directory with ScopedWorkingDirectory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "DataSetIOTestUtils.h"
#include "dataset/DataSet.h"
#include "io/FileUtils.h"

using namespace Zorvik::BAM;
using namespace Zorvik::BAM::tests;

namespace {

// An ExternalResource adopted from a bare element with no attributes, so AsBamFile has no
// ResourceId to open.
ExternalResource DataSetElementWithoutId()
{
    return ExternalResource{internal::AdoptElement{}, internal::DataSetElement{"ExternalResource"}};
}

}  // namespace

TEST(DataSetTypeTest, NamesAndKindsMapBothWays)
{
    const std::vector<std::string> names{
        "DataSet",          "AlignmentSet", "BarcodeSet",    "ConsensusAlignmentSet",
        "ConsensusReadSet", "ContigSet",    "HdfSubreadSet", "ReferenceSet",
        "SubreadSet",       "TranscriptSet", "TranscriptAlignmentSet"};
    // The enum values count up from 0 in the order of names, so index i is the type. Each name
    // maps both ways, labels a new dataset and ends its MetaType.
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto type = static_cast<DataSetType>(i);
        EXPECT_EQ(names[i], DataSet::TypeName(type));
        EXPECT_EQ(type, DataSet::TypeFromName(names[i]));
        const DataSet dataset{type};
        EXPECT_EQ(type, dataset.Type());
        EXPECT_EQ(names[i], dataset.Base().Label().QualifiedName());
        EXPECT_EQ("Zorvik.DataSet." + names[i], dataset.Attribute("MetaType"));
    }
    // 11 is one past the last type and -1 lies below the first; both name lookup and the
    // constructor reject them.
    for (int bad : {11, -1}) {
        EXPECT_THROW(DataSet::TypeName(static_cast<DataSetType>(bad)), std::runtime_error);
        EXPECT_THROW(DataSet{static_cast<DataSetType>(bad)}, std::runtime_error);
    }
    // Name lookup is case-sensitive and throws std::out_of_range. Its message starts with the
    // unknown name and lists the known types, beginning with AlignmentSet.
    EXPECT_THROW(DataSet::TypeFromName("subreadset"), std::out_of_range);
    try {
        DataSet::TypeFromName("FooSet");
    } catch (const std::out_of_range& e) {
        EXPECT_EQ(0u, std::string{e.what()}.find(
                          "unknown dataset type \"FooSet\" (known types: AlignmentSet, "))
            << e.what();
    }
    EXPECT_THROW(DataSet::TypeFromName(""), std::out_of_range);
    // A default-constructed dataset is the generic DataSet.
    EXPECT_EQ(DataSetType::DATASET, DataSet{}.Type());
}

TEST(DataSetTest, NewDatasetsCarryCreationTimeAndVersion)
{
    const DataSet dataset{DataSetType::SUBREAD_SET};
    EXPECT_EQ("3.0.1", dataset.Attribute("Version"));
    const std::size_t length = dataset.Attribute("CreatedAt").size();
    // CreatedAt is a UTC time ending in 'Z': 20 characters such as "2001-02-03T04:05:06Z", or 24
    // with a fractional part of three digits.
    EXPECT_TRUE(length == 20u || length == 24u) << dataset.Attribute("CreatedAt");
    EXPECT_EQ('Z', dataset.Attribute("CreatedAt").back());
    EXPECT_EQ(CurrentDirectory(), dataset.BaseDirectory());

    // When loaded from XML, an empty Version is filled in as 4.0.0, while a CreatedAt that is
    // already given is kept.
    const DataSet fromXml = DataSet::FromXml(
        "<SubreadSet Version=\"\" CreatedAt=\"2001-02-03T04:05:06Z\"/>");
    EXPECT_EQ("4.0.0", fromXml.Attribute("Version"));
    EXPECT_EQ("2001-02-03T04:05:06Z", fromXml.Attribute("CreatedAt"));
    EXPECT_EQ(DataSetType::SUBREAD_SET, fromXml.Type());
}

TEST(DataSetTest, CopiesAreDeep)
{
    DataSet original{DataSetType::TRANSCRIPT_SET};
    DataSet copy = original;
    // A change to the copy's Name does not reach the original. The self-assignment that follows
    // must keep the data.
    copy.Attribute("Name", "copy");
    EXPECT_EQ("", original.Attribute("Name"));
    EXPECT_EQ(DataSetType::TRANSCRIPT_SET, copy.Type());
    copy = copy;
    EXPECT_EQ("copy", copy.Attribute("Name"));
}

TEST(DataSetTest, ListingsFilterTopLevelResourcesByMetaType)
{
    TempDir dir;
    MakeBam(dir.File("a.bam"), "", 1);
    // MetaType matching ignores case, so the lowercase entry counts as a BAM. BamFiles and
    // FastaFiles look only at top-level resources, and an entry without MetaType appears only in
    // AllFiles. AllFiles walks each resource depth-first: its own id, then its file indices, then
    // its nested resources.
    const std::string xml = R"(<SubreadSet><ExternalResources>
        <ExternalResource MetaType="zorvik.subreadfile.subreadbamfile" ResourceId="a.bam">
          <FileIndices><FileIndex ResourceId="a.bam.zqi"/></FileIndices>
          <ExternalResources>
            <ExternalResource MetaType="Zorvik.ReferenceFile.ReferenceFastaFile" ResourceId="nested.fasta"/>
          </ExternalResources>
        </ExternalResource>
        <ExternalResource ResourceId="nometa.bam"/>
        <ExternalResource MetaType="Zorvik.ReferenceFile.ReferenceFastaFile" ResourceId="missing.fasta"/>
      </ExternalResources></SubreadSet>)";
    WriteFileText(dir.File("set.xml"), xml);
    const DataSet dataset{dir.File("set.xml")};
    const auto bams = dataset.BamFiles();
    ASSERT_EQ(1u, bams.size());
    EXPECT_EQ(dir.File("a.bam"), bams[0].Filename());
    EXPECT_EQ((std::vector<std::string>{dir.File("missing.fasta")}), dataset.FastaFiles());
    EXPECT_EQ((std::vector<std::string>{dir.File("a.bam"), dir.File("a.bam.zqi"),
                                        dir.File("nested.fasta"), dir.File("nometa.bam"),
                                        dir.File("missing.fasta")}),
              dataset.AllFiles());
    EXPECT_EQ("/x", dataset.ResolvePath("/x"));
    EXPECT_EQ(dir.File("y"), dataset.ResolvePath("file://y"));

    WriteFileText(dir.File("broken.xml"),
                  R"(<SubreadSet><ExternalResources><ExternalResource MetaType="Zorvik.SubreadFile.SubreadBamFile" ResourceId="gone.bam"/></ExternalResources></SubreadSet>)");
    // BamFiles opens each file, so a missing BAM throws. FastaFiles only lists paths and is empty
    // here.
    EXPECT_THROW(DataSet{dir.File("broken.xml")}.BamFiles(), std::runtime_error);
    EXPECT_TRUE(DataSet{dir.File("broken.xml")}.FastaFiles().empty());

    // A new typed dataset already has an ExternalResources child, even though it lists nothing.
    DataSet empty{DataSetType::SUBREAD_SET};
    EXPECT_TRUE(empty.BamFiles().empty());
    EXPECT_TRUE(empty.Base().HasChild("ExternalResources"));
}

TEST(DataSetTest, ResourcePathForXmlIsFoundFromTheXmlsFolder)
{
    TempDir dir;
    ScopedWorkingDirectory cwd{dir.Path()};
    const std::string here = CurrentDirectory();
    struct Case
    {
        std::string file;
        std::string xml;
        std::string stored;
    };
    // The stored path is the file relative to the XML's folder when the file lies inside that
    // folder, after ./ and .. are normalised. Otherwise it is absolute: "a.bam" next to
    // "out/a.xml" becomes here + "/a.bam".
    const std::vector<Case> cases{
        {"out/flnc.bam", "out/flnc.consensusreadset.xml", "flnc.bam"},
        {"flnc.bam", "flnc.consensusreadset.xml", "flnc.bam"},
        {"./out/sub/a.bam", "out/a.xml", "sub/a.bam"},
        {"a.bam", "out/a.xml", here + "/a.bam"},
        {"out/../b.bam", "b.xml", "b.bam"},
        {here + "/out/c.bam", "out/c.xml", "c.bam"},
        {"/elsewhere/d.bam", "out/d.xml", "/elsewhere/d.bam"},
        {"out/e.bam", here + "/out/e.xml", "e.bam"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.stored, DataSet::ResourcePathForXml(c.file, c.xml)) << c.file << " " << c.xml;

    // A written dataset finds its BAM file again from any working directory.
    std::filesystem::create_directories("out");
    MakeBam("out/flnc.bam", "", 2);
    DataSet written{DataSetType::CONSENSUS_READ_SET};
    written.ExternalResources().Add(ExternalResource{
        "Zorvik.ConsensusReadFile.ConsensusReadBamFile",
        DataSet::ResourcePathForXml("out/flnc.bam", "out/flnc.consensusreadset.xml")});
    written.Save("out/flnc.consensusreadset.xml");
    const DataSet reread{"out/flnc.consensusreadset.xml"};
    ASSERT_EQ(1u, reread.BamFiles().size());
    EXPECT_EQ("out/flnc.bam", reread.BamFiles()[0].Filename());
}

TEST(DataSetTest, ResourcesMadeFromBamFilesOpenTheNameAsStored)
{
    TempDir dir;
    MakeBam(dir.File("a.bam"), "coordinate", 1);
    // A resource made from a BAM is always a SubreadBamFile and keeps the name as given. A dataset
    // made from the same coordinate-sorted file is an AlignmentSet.
    const BamFile bamFile{dir.File("a.bam")};
    const ExternalResource resource{bamFile};
    EXPECT_EQ("Zorvik.SubreadFile.SubreadBamFile", resource.Attribute("MetaType"));
    EXPECT_EQ(dir.File("a.bam"), resource.Attribute("ResourceId"));
    EXPECT_EQ(dir.File("a.bam"), resource.AsBamFile().Filename());

    ExternalResources list;
    list.Add(resource);
    ASSERT_EQ(1u, list.BamFiles().size());

    const DataSet fromFile{bamFile};
    EXPECT_EQ(DataSetType::ALIGNMENT_SET, fromFile.Type());
    EXPECT_EQ(CurrentDirectory(), fromFile.BaseDirectory());
    // A resource with no ResourceId cannot become a BamFile and throws std::runtime_error.
    EXPECT_THROW(ExternalResource(DataSetElementWithoutId()).AsBamFile(), std::runtime_error);
}
