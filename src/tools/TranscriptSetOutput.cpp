#include "TranscriptSetOutput.h"

#include "dataset/DataSetMetadata.h"
#include "dataset/DataSetType.h"
#include "dataset/ExternalResource.h"
#include "dataset/Timestamp.h"

namespace Zorvik {
namespace Utility {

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
    dataset.Metadata(
        BAM::DataSetMetadata{std::to_string(numRecords), std::to_string(totalLength)});
    return dataset;
}

}  // namespace Utility
}  // namespace Zorvik
