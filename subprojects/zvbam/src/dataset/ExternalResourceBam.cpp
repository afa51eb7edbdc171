/*
 * Links external resources to BAM files. A resource built from a BamFile takes its file name with
 * a fixed subread meta type, and BamFiles turns each listed resource back into a BamFile in list
 * order.
 */
#include "dataset/ExternalResource.h"
#include "io/BamFile.h"

namespace Zorvik {
namespace BAM {

ExternalResource::ExternalResource(const BamFile& bamFile)
    : ExternalResource{"Zorvik.SubreadFile.SubreadBamFile", bamFile.Filename()}
{}

BamFile ExternalResource::AsBamFile() const { return BamFile{Attribute("ResourceId")}; }

std::vector<BamFile> ExternalResources::BamFiles() const
{
    std::vector<BamFile> result;
    result.reserve(Size());
    for (const ExternalResource& resource : *this)
        result.push_back(resource.AsBamFile());
    return result;
}

}  // namespace BAM
}  // namespace Zorvik
