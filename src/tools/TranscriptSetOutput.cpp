/*
 * Names and tags a tool's TranscriptSet from its input, and builds the TranscriptSet dataset that
 * describes one transcript BAM file and its index.
 */
#include "TranscriptSetOutput.h"

#include "dataset/DataSetMetadata.h"
#include "dataset/DataSetType.h"
#include "dataset/ExternalResource.h"
#include "dataset/Timestamp.h"

namespace Zorvik {
namespace Utility {

InputLabels InputLabelsFor(const std::string& input, bool isXml, const std::string& prefix)
{
    InputLabels labels;
    if (isXml) {
        const BAM::DataSet dataset{input};
        labels.Name = dataset.Attribute("Name");
        labels.Tags = dataset.Attribute("Tags");
    }
    // This also covers an XML dataset with an empty Name: prefix "out/run1" gives "run1", and a
    // prefix without a slash is used whole.
    if (labels.Name.empty()) {
        const auto slash = prefix.rfind('/');
        labels.Name = slash == std::string::npos ? prefix : prefix.substr(slash + 1);
    }
    return labels;
}

std::string WithTag(const std::string& tags, const std::string& tag)
{
    // For example, "a,b" plus "x" gives "a,b,x", and empty tags give "x" with no leading comma.
    return tags + (tags.empty() ? "" : ",") + tag;
}

BAM::DataSet TranscriptSetFor(const std::string& bamName, const std::string& xmlName,
                              const std::string& name, const std::string& tags,
                              int64_t numRecords, int64_t totalLength)
{
    BAM::DataSet dataset{BAM::DataSetType::TRANSCRIPT_SET};
    dataset.Attribute("Tags", tags);
    BAM::ExternalResource resource{"Zorvik.TranscriptReadFile.TranscriptReadBamFile",
                                   BAM::DataSet::ResourcePathForXml(bamName, xmlName)};
    resource.FileIndices().Add(BAM::FileIndex{
        "Zorvik.Index.ZorvikIndex", BAM::DataSet::ResourcePathForXml(bamName + ".zqi", xmlName)});
    dataset.ExternalResources().Add(resource);
    dataset.Attribute("Name", name);
    dataset.Attribute("TimeStampedName", name + "-" + BAM::internal::CurrentDataSetTimestamp());
    // The record count and total length are stored as decimal text.
    dataset.Metadata(
        BAM::DataSetMetadata{std::to_string(numRecords), std::to_string(totalLength)});
    return dataset;
}

}  // namespace Utility
}  // namespace Zorvik
