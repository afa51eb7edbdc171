#pragma once

#include <memory>
#include <string>

#include "dataset/DataSetMetadata.h"
#include "dataset/EntityTypes.h"
#include "dataset/ExternalResource.h"
#include "dataset/Extensions.h"
#include "dataset/Filter.h"
#include "dataset/Provenance.h"
#include "dataset/XmlNamespaces.h"

namespace Zorvik {
namespace BAM {

class DataSetBase;

// The "DataSets" child: copies of the element parts of merged datasets
// (without their namespace registries), handed out as plain elements.
class SubDataSets : public internal::DataSetListElement<internal::DataSetElement>
{
public:
    SubDataSets();
    SubDataSets(internal::AdoptElement tag, internal::DataSetElement&& other) noexcept
        : internal::DataSetListElement<internal::DataSetElement>{tag, std::move(other)}
    {}

    SubDataSets& Add(const DataSetBase& dataset);
};

// Root element of every dataset document, with the namespace registry its
// reader and writer use.
class DataSetBase : public internal::StrictEntityType
{
public:
    DataSetBase();
    DataSetBase(const std::string& metatype, const std::string& label,
                internal::XsdSchema xsd = internal::XsdSchema::DATASETS);
    DataSetBase(internal::AdoptElement tag, internal::DataSetElement&& other) noexcept;

    // A new dataset of the class whose element name equals the text exactly;
    // std::runtime_error "unsupported dataset type" otherwise.
    static std::shared_ptr<DataSetBase> Create(const std::string& typeName);

    std::unique_ptr<DataSetBase> Clone() const;

    const internal::XmlNamespaceRegistry& Namespaces() const { return registry_; }
    internal::XmlNamespaceRegistry& Namespaces() { return registry_; }

    const Zorvik::BAM::ExternalResources& ExternalResources() const;
    Zorvik::BAM::ExternalResources& ExternalResources();
    DataSetBase& ExternalResources(const Zorvik::BAM::ExternalResources& resources);

    const Zorvik::BAM::Filters& Filters() const;
    Zorvik::BAM::Filters& Filters();
    DataSetBase& Filters(const Zorvik::BAM::Filters& filters);

    const DataSetMetadata& Metadata() const;
    DataSetMetadata& Metadata();
    DataSetBase& Metadata(const DataSetMetadata& metadata);

    const Zorvik::BAM::Provenance& Provenance() const;
    Zorvik::BAM::Provenance& Provenance();
    DataSetBase& Provenance(const Zorvik::BAM::Provenance& provenance);

    const Zorvik::BAM::SubDataSets& SubDataSets() const;
    Zorvik::BAM::SubDataSets& SubDataSets();
    DataSetBase& SubDataSets(const Zorvik::BAM::SubDataSets& subDataSets);

    // Merges the other dataset into this one: metadata summed, resources with
    // new ids added, filters appended, the other added under "DataSets".
    // A generic "DataSet" merges into any kind; other kinds must match.
    DataSetBase& operator+=(const DataSetBase& other);

private:
    internal::XmlNamespaceRegistry registry_;
};

#define ZORVIK_TYPED_DATASET(Class)                                                       \
    class Class : public DataSetBase                                                      \
    {                                                                                     \
    public:                                                                               \
        Class();                                                                          \
        Class(internal::AdoptElement tag, internal::DataSetElement&& other) noexcept      \
            : DataSetBase{tag, std::move(other)}                                          \
        {}                                                                                \
    };

ZORVIK_TYPED_DATASET(AlignmentSet)
ZORVIK_TYPED_DATASET(BarcodeSet)
ZORVIK_TYPED_DATASET(ConsensusAlignmentSet)
ZORVIK_TYPED_DATASET(ConsensusReadSet)
ZORVIK_TYPED_DATASET(ContigSet)
ZORVIK_TYPED_DATASET(HdfSubreadSet)
ZORVIK_TYPED_DATASET(ReferenceSet)
ZORVIK_TYPED_DATASET(SubreadSet)
ZORVIK_TYPED_DATASET(TranscriptSet)
ZORVIK_TYPED_DATASET(TranscriptAlignmentSet)

#undef ZORVIK_TYPED_DATASET

}  // namespace BAM
}  // namespace Zorvik
