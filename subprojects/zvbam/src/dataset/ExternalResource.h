#pragma once

#include <string>
#include <vector>

#include "dataset/EntityTypes.h"
#include "io/BamFile.h"

namespace Zorvik {
namespace BAM {

class ExternalResources;

// One index file of a resource (e.g. the ".zqi" of a BAM file).
class FileIndex : public internal::InputOutputDataType
{
public:
    FileIndex(const std::string& metatype, const std::string& filename);
    FileIndex(internal::AdoptElement tag, internal::DataSetElement&& other) noexcept
        : internal::InputOutputDataType{tag, std::move(other)}
    {}
};

class FileIndices : public internal::DataSetListElement<FileIndex>
{
public:
    FileIndices();
    FileIndices(internal::AdoptElement tag, internal::DataSetElement&& other) noexcept
        : internal::DataSetListElement<FileIndex>{tag, std::move(other)}
    {}
};

// One file of a dataset, with its meta type, index files and nested resources.
class ExternalResource : public internal::IndexedDataType
{
public:
    ExternalResource(const std::string& metatype, const std::string& filename);
    explicit ExternalResource(const BamFile& bamFile);
    ExternalResource(internal::AdoptElement tag, internal::DataSetElement&& other) noexcept
        : internal::IndexedDataType{tag, std::move(other)}
    {}

    const Zorvik::BAM::FileIndices& FileIndices() const;
    Zorvik::BAM::FileIndices& FileIndices();
    ExternalResource& FileIndices(const Zorvik::BAM::FileIndices& indices);

    const Zorvik::BAM::ExternalResources& ExternalResources() const;
    Zorvik::BAM::ExternalResources& ExternalResources();
    ExternalResource& ExternalResources(const Zorvik::BAM::ExternalResources& resources);

    // The BAM file named by "ResourceId", as written (no path resolution).
    BamFile AsBamFile() const;
};

class ExternalResources : public internal::DataSetListElement<ExternalResource>
{
public:
    ExternalResources();
    ExternalResources(internal::AdoptElement tag, internal::DataSetElement&& other) noexcept
        : internal::DataSetListElement<ExternalResource>{tag, std::move(other)}
    {}

    // Appends a copy unless a resource with the same "ResourceId" is present.
    void Add(const ExternalResource& resource);
    ExternalResources& operator+=(const ExternalResources& other);

    std::vector<BamFile> BamFiles() const;
};

}  // namespace BAM
}  // namespace Zorvik
