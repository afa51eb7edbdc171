/*
 * Turns one BAM path into a dataset with that file as its only resource.
 */
#include "dataset/DataSetIO.h"
#include "io/BamFile.h"

namespace Zorvik {
namespace BAM {
namespace internal {

std::unique_ptr<DataSetBase> DataSetFromBamPath(const std::string& path)
{
    const BamFile bamFile{path};
    std::unique_ptr<DataSetBase> dataset;
    // Only the exact sort order "coordinate" gives an AlignmentSet; any other order, including an
    // empty one, gives a SubreadSet.
    if (bamFile.Header().SortOrder() == "coordinate")
        dataset = std::make_unique<AlignmentSet>();
    else
        dataset = std::make_unique<SubreadSet>();
    dataset->ExternalResources().Add(ExternalResource{bamFile});
    return dataset;
}

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
