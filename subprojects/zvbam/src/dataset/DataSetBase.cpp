/*
 * Builds the dataset root classes and their typed children. Every child part (resources, filters,
 * metadata, provenance, sub-datasets) has three accessors: a const read that falls back to a
 * shared empty instance, a non-const one that appends the child on first use, and a setter that
 * overwrites it. Typed dataset kinds differ only in their metatype and label, and Create maps a
 * kind's name to a fresh instance. Merging combines metadata, resources and filters, then records
 * a copy of the other dataset under "DataSets".
 */
#include "dataset/DataSetBase.h"

#include <stdexcept>

namespace Zorvik {
namespace BAM {

using internal::XsdSchema;

SubDataSets::SubDataSets()
    : internal::DataSetListElement<internal::DataSetElement>{"DataSets", XsdSchema::DATASETS}
{}

SubDataSets& SubDataSets::Add(const DataSetBase& dataset)
{
    // The cast selects the plain-element overload of AddChild, which deep-copies the element tree
    // but not the namespace registry that DataSetBase holds.
    AddChild(static_cast<const internal::DataSetElement&>(dataset));
    return *this;
}

// The schema defaults to DATASETS through the two-argument constructor.
DataSetBase::DataSetBase() : DataSetBase{"Zorvik.DataSet.DataSet", "DataSet"} {}

DataSetBase::DataSetBase(const std::string& metatype, const std::string& label, XsdSchema xsd)
    : internal::StrictEntityType{metatype, label, xsd}
{}

DataSetBase::DataSetBase(internal::AdoptElement tag, internal::DataSetElement&& other) noexcept
    : internal::StrictEntityType{tag, std::move(other)}
{}

// For example, AlignmentSet gets the metatype "Zorvik.DataSet.AlignmentSet" and the label
// "AlignmentSet".
#define ZORVIK_TYPED_DATASET_CTOR(Class) \
    Class::Class() : DataSetBase{"Zorvik.DataSet." #Class, #Class} {}

ZORVIK_TYPED_DATASET_CTOR(AlignmentSet)
ZORVIK_TYPED_DATASET_CTOR(BarcodeSet)
ZORVIK_TYPED_DATASET_CTOR(ConsensusAlignmentSet)
ZORVIK_TYPED_DATASET_CTOR(ConsensusReadSet)
ZORVIK_TYPED_DATASET_CTOR(ContigSet)
ZORVIK_TYPED_DATASET_CTOR(HdfSubreadSet)
ZORVIK_TYPED_DATASET_CTOR(ReferenceSet)
ZORVIK_TYPED_DATASET_CTOR(SubreadSet)
ZORVIK_TYPED_DATASET_CTOR(TranscriptSet)
ZORVIK_TYPED_DATASET_CTOR(TranscriptAlignmentSet)

#undef ZORVIK_TYPED_DATASET_CTOR

std::shared_ptr<DataSetBase> DataSetBase::Create(const std::string& typeName)
{
    // The comparison is exact and case-sensitive, so "alignmentset" or "pbds:AlignmentSet" falls
    // through to the throw.
    if (typeName == "DataSet") return std::make_shared<DataSetBase>();
    if (typeName == "AlignmentSet") return std::make_shared<AlignmentSet>();
    if (typeName == "BarcodeSet") return std::make_shared<BarcodeSet>();
    if (typeName == "ConsensusAlignmentSet") return std::make_shared<ConsensusAlignmentSet>();
    if (typeName == "ConsensusReadSet") return std::make_shared<ConsensusReadSet>();
    if (typeName == "ContigSet") return std::make_shared<ContigSet>();
    if (typeName == "HdfSubreadSet") return std::make_shared<HdfSubreadSet>();
    if (typeName == "ReferenceSet") return std::make_shared<ReferenceSet>();
    if (typeName == "SubreadSet") return std::make_shared<SubreadSet>();
    if (typeName == "TranscriptSet") return std::make_shared<TranscriptSet>();
    if (typeName == "TranscriptAlignmentSet") return std::make_shared<TranscriptAlignmentSet>();
    throw std::runtime_error{"unsupported dataset type"};
}

std::unique_ptr<DataSetBase> DataSetBase::Clone() const
{
    return std::make_unique<DataSetBase>(*this);
}

const Zorvik::BAM::ExternalResources& DataSetBase::ExternalResources() const
{
    // Never changes the tree: when the child is absent, the shared default instance is returned
    // instead.
    return ChildOrEmpty<Zorvik::BAM::ExternalResources>("ExternalResources");
}
Zorvik::BAM::ExternalResources& DataSetBase::ExternalResources()
{
    // Even a plain read through a non-const dataset appends an empty "ExternalResources" child
    // when none exists.
    return ChildOrCreate<Zorvik::BAM::ExternalResources>("ExternalResources");
}
DataSetBase& DataSetBase::ExternalResources(const Zorvik::BAM::ExternalResources& resources)
{
    // Creates the child when it is missing, then overwrites its whole content in place, so an
    // existing child keeps its position.
    SetChild("ExternalResources", resources);
    return *this;
}

const Zorvik::BAM::Filters& DataSetBase::Filters() const
{
    return ChildOrEmpty<Zorvik::BAM::Filters>("Filters");
}
Zorvik::BAM::Filters& DataSetBase::Filters()
{
    return ChildOrCreate<Zorvik::BAM::Filters>("Filters");
}
DataSetBase& DataSetBase::Filters(const Zorvik::BAM::Filters& filters)
{
    SetChild("Filters", filters);
    return *this;
}

const DataSetMetadata& DataSetBase::Metadata() const
{
    return ChildOrEmpty<DataSetMetadata>("DataSetMetadata");
}
DataSetMetadata& DataSetBase::Metadata() { return ChildOrCreate<DataSetMetadata>("DataSetMetadata"); }
DataSetBase& DataSetBase::Metadata(const DataSetMetadata& metadata)
{
    SetChild("DataSetMetadata", metadata);
    return *this;
}

const Zorvik::BAM::Provenance& DataSetBase::Provenance() const
{
    return ChildOrEmpty<Zorvik::BAM::Provenance>("Provenance");
}
Zorvik::BAM::Provenance& DataSetBase::Provenance()
{
    return ChildOrCreate<Zorvik::BAM::Provenance>("Provenance");
}
DataSetBase& DataSetBase::Provenance(const Zorvik::BAM::Provenance& provenance)
{
    SetChild("Provenance", provenance);
    return *this;
}

const Zorvik::BAM::SubDataSets& DataSetBase::SubDataSets() const
{
    return ChildOrEmpty<Zorvik::BAM::SubDataSets>("DataSets");
}
Zorvik::BAM::SubDataSets& DataSetBase::SubDataSets()
{
    return ChildOrCreate<Zorvik::BAM::SubDataSets>("DataSets");
}
DataSetBase& DataSetBase::SubDataSets(const Zorvik::BAM::SubDataSets& subDataSets)
{
    SetChild("DataSets", subDataSets);
    return *this;
}

DataSetBase& DataSetBase::operator+=(const DataSetBase& other)
{
    // Only local names are compared, so "pbds:AlignmentSet" matches "AlignmentSet". A generic
    // "DataSet" can be merged into any kind, but merging any specific kind into a generic
    // "DataSet" throws.
    const std::string otherType = other.Label().LocalName();
    if (Label().LocalName() != otherType && otherType != "DataSet")
        throw std::runtime_error{"cannot merge different dataset types"};

    // Metadata is summed on a copy first: a bad count must not leave this
    // dataset half merged.
    DataSetMetadata metadata{internal::AdoptElement{}, internal::DataSetElement{Metadata()}};
    metadata += other.Metadata();
    // The root now holds a "DataSetMetadata" child even if it had none before.
    Metadata() = metadata;

    ExternalResources() += other.ExternalResources();
    Filters() += other.Filters();
    // This is a deep copy of the other's whole element tree, including its own "DataSets" child,
    // so repeated merges nest.
    SubDataSets().Add(other);
    return *this;
}

}  // namespace BAM
}  // namespace Zorvik
