/*
 * Builds file indices and external resources, and gives an external resource access by child name
 * to its FileIndices and nested ExternalResources. ExternalResources::Add never appends a resource
 * whose ResourceId is already listed. operator+= routes every incoming element through Add, so
 * merged lists keep that rule.
 */
#include "dataset/ExternalResource.h"

#include <set>

namespace Zorvik {
namespace BAM {

using internal::XsdSchema;

FileIndex::FileIndex(const std::string& metatype, const std::string& filename)
    : internal::InputOutputDataType{metatype, filename, "FileIndex", XsdSchema::BASE_DATA_MODEL}
{}

FileIndices::FileIndices()
    : internal::DataSetListElement<FileIndex>{"FileIndices", XsdSchema::BASE_DATA_MODEL}
{}

ExternalResource::ExternalResource(const std::string& metatype, const std::string& filename)
    : internal::IndexedDataType{metatype, filename, "ExternalResource", XsdSchema::BASE_DATA_MODEL}
{}

const Zorvik::BAM::FileIndices& ExternalResource::FileIndices() const
{
    return ChildOrEmpty<Zorvik::BAM::FileIndices>("FileIndices");
}

Zorvik::BAM::FileIndices& ExternalResource::FileIndices()
{
    return ChildOrCreate<Zorvik::BAM::FileIndices>("FileIndices");
}

// Replaces the child through SetChild and returns this resource, so setter calls can be chained.
ExternalResource& ExternalResource::FileIndices(const Zorvik::BAM::FileIndices& indices)
{
    SetChild("FileIndices", indices);
    return *this;
}

const Zorvik::BAM::ExternalResources& ExternalResource::ExternalResources() const
{
    return ChildOrEmpty<Zorvik::BAM::ExternalResources>("ExternalResources");
}

Zorvik::BAM::ExternalResources& ExternalResource::ExternalResources()
{
    return ChildOrCreate<Zorvik::BAM::ExternalResources>("ExternalResources");
}

ExternalResource& ExternalResource::ExternalResources(
    const Zorvik::BAM::ExternalResources& resources)
{
    SetChild("ExternalResources", resources);
    return *this;
}

ExternalResources::ExternalResources()
    : internal::DataSetListElement<ExternalResource>{"ExternalResources",
                                                     XsdSchema::BASE_DATA_MODEL}
{}

// A linear scan over the current children, so adding n resources costs on the order of n squared
// comparisons. The first resource with a given id wins and later ones are dropped silently.
void ExternalResources::Add(const ExternalResource& resource)
{
    const std::string& id = resource.Attribute("ResourceId");
    for (const auto& child : Children()) {
        if (child.Attribute("ResourceId") == id) return;
    }
    AddChild(resource);
}

ExternalResources& ExternalResources::operator+=(const ExternalResources& other)
{
    // Copy first: merging a list into itself must not walk a growing list.
    std::vector<internal::DataSetElement> incoming(other.Children().begin(),
                                                   other.Children().end());
    // Each copied element is moved into an ExternalResource view and passed to Add, so duplicates
    // are skipped. Merging a list into itself therefore leaves it unchanged, since every id is
    // already present.
    for (auto& resource : incoming)
        Add(ExternalResource{internal::AdoptElement{}, std::move(resource)});
    return *this;
}

}  // namespace BAM
}  // namespace Zorvik
