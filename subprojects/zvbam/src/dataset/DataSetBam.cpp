/*
 * Builds a dataset around one open BAM file and reads facts from a dataset's BAM resources: it
 * opens each resource whose meta type names BAM and gathers the distinct sequencing chemistries
 * from their read groups.
 */
#include <cctype>
#include <stdexcept>

#include "dataset/DataSet.h"
#include "dataset/DataSetIO.h"
#include "header/ReadGroupEntry.h"
#include "io/BamFile.h"
#include "io/FileUtils.h"

namespace Zorvik {
namespace BAM {

DataSet::DataSet(const BamFile& bamFile)
    : dataset_{internal::DataSetFromUri(bamFile.Filename())}, baseDirectory_{CurrentDirectory()}
{
    // Runs after both members are set, so the defaults land on the tree already built from the
    // file.
    InitDefaultAttributes();
}

std::vector<BamFile> DataSet::BamFiles() const
{
    // Copying a BamFile reopens it, so the list never grows by copying.
    const std::vector<std::string> paths = ResourcePathsMatching("bam");
    std::vector<BamFile> result;
    result.reserve(paths.size());
    for (const std::string& path : paths)
        result.emplace_back(path);
    return result;
}

std::set<std::string> DataSet::SequencingChemistries() const
{
    std::set<std::string> result;
    // Each call reopens every BAM resource, and one BAM that is not a Zorvik BAM aborts the whole
    // call, so no partial set is returned.
    for (const BamFile& bamFile : BamFiles()) {
        if (!bamFile.IsZorvikBam()) throw std::runtime_error{"only Zorvik BAMs are supported"};
        // The set keeps one copy of a chemistry shared by several read groups or files.
        for (const ReadGroupEntry& readGroup : bamFile.Header().ReadGroupList())
            result.insert(readGroup.SequencingChemistry());
    }
    return result;
}

}  // namespace BAM
}  // namespace Zorvik
