/*
 * Builds a consensus read set and a transcript set the way the refine and cluster tools describe
 * their outputs, writes each to XML, and checks the text twice: xmllint must accept it, and after
 * MaskIdsAndTimes it must equal a golden fixture file. Masking is needed because each build stamps
 * the current time and gets fresh ids, so the raw text changes from run to run. On a failure the
 * unmasked XML is printed.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "DataSetTestUtils.h"
#include "dataset/DataSet.h"
#include "dataset/Timestamp.h"

using namespace Zorvik::BAM;
using namespace Zorvik::BAM::tests;

namespace {

// Built the way the refine tool describes its FLNC reads.
DataSet ConsensusReadSetAsRefineBuildsIt(const std::string& bamName, const std::string& xmlName)
{
    DataSet dataset{DataSetType::CONSENSUS_READ_SET};
    dataset.Attribute("Tags", "hidden");
    // The stored path comes from ResourcePathForXml given both the BAM and the XML name. The index
    // path reuses it with ".zqi" appended, so the two paths stay in step.
    const std::string stored = DataSet::ResourcePathForXml(bamName, xmlName);
    ExternalResource resource{"Zorvik.ConsensusReadFile.ConsensusReadBamFile", stored};
    resource.FileIndices().Add(FileIndex{"Zorvik.Index.ZorvikIndex", stored + ".zqi"});
    dataset.ExternalResources().Add(resource);
    // Keeps everything after the last '/'. With no '/' rfind returns npos, and npos + 1 wraps to
    // 0, so the whole name is kept.
    const std::string baseName = bamName.substr(bamName.rfind('/') + 1);
    dataset.Attribute("Name", baseName);
    // Replaces the constructor's stamped name with this one, which carries the current time and so
    // is masked before comparison.
    dataset.Attribute("TimeStampedName", baseName + "-" + internal::CurrentDataSetTimestamp());
    // The metadata values are fixed so the golden text can hold them literally.
    dataset.Metadata(DataSetMetadata{"8", "12345"});
    return dataset;
}

// Built the way the cluster tool describes one unpolished transcript file.
DataSet TranscriptSetAsClusterBuildsIt(const std::string& bamName, const std::string& xmlName)
{
    DataSet dataset{DataSetType::TRANSCRIPT_SET};
    dataset.Attribute("Tags", "ccs,unpolished,hidden");
    const std::string stored = DataSet::ResourcePathForXml(bamName, xmlName);
    ExternalResource resource{"Zorvik.TranscriptReadFile.TranscriptReadBamFile", stored};
    resource.FileIndices().Add(FileIndex{"Zorvik.Index.ZorvikIndex", stored + ".zqi"});
    dataset.ExternalResources().Add(resource);
    dataset.Attribute("Name", "sample (unpolished)");
    // Reads back the Name set just above, so the stamped name begins with "sample (unpolished)-".
    dataset.Attribute("TimeStampedName",
                      dataset.Attribute("Name") + "-" + internal::CurrentDataSetTimestamp());
    dataset.Metadata(DataSetMetadata{"2", "3456"});
    return dataset;
}

// Serialises through SaveToStream into a string so the same text can be both validated and
// compared.
std::string Written(const DataSet& dataset)
{
    std::ostringstream out;
    dataset.SaveToStream(out);
    return out.str();
}

}  // namespace

TEST(GoldenDataSetTest, ConsensusReadSetMatchesGoldenText)
{
    const std::string xml = Written(
        ConsensusReadSetAsRefineBuildsIt("out/flnc.bam", "out/flnc.consensusreadset.xml"));
    EXPECT_TRUE(XmllintAcceptsText(xml)) << xml;
    EXPECT_EQ(ReadFileText(DataSetFixture("golden_consensusreadset.xml")), MaskIdsAndTimes(xml))
        << xml;
}

TEST(GoldenDataSetTest, TranscriptSetMatchesGoldenText)
{
    const std::string xml = Written(
        TranscriptSetAsClusterBuildsIt("out/unpolished.bam", "out/unpolished.transcriptset.xml"));
    EXPECT_TRUE(XmllintAcceptsText(xml)) << xml;
    EXPECT_EQ(ReadFileText(DataSetFixture("golden_transcriptset.xml")), MaskIdsAndTimes(xml))
        << xml;
}
