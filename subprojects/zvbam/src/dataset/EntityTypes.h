/*
 * Declares the entity element bases that dataset types derive from: BaseEntityType, then
 * DataEntityType or StrictEntityType, then InputOutputDataType and IndexedDataType. Each level
 * adds constructor arguments such as a meta type and a file name. Every class has two
 * constructors. One builds a new element from a label and an optional schema. The other takes over
 * an existing DataSetElement through AdoptElement, which is how a generic child element is viewed
 * as one of these typed classes.
 */
#pragma once

#include <string>

#include "dataset/DataSetElement.h"

namespace Zorvik {
namespace BAM {

// Forward declared so the Extensions members can use the type. Inside BaseEntityType the member
// functions named Extensions hide the class name, hence the fully qualified
// Zorvik::BAM::Extensions in their signatures.
class Extensions;

namespace internal {

// The "Version" every entity element built in memory carries.
const std::string& EntityXmlVersion();

// Entity bases: each constructor gives a new element its default attributes.
class BaseEntityType : public DataSetElement
{
public:
    BaseEntityType(const std::string& label, XsdSchema xsd = XsdSchema::NONE);
    BaseEntityType(AdoptElement tag, DataSetElement&& other) noexcept
        : DataSetElement{tag, std::move(other)}
    {}

    const Zorvik::BAM::Extensions& Extensions() const;
    Zorvik::BAM::Extensions& Extensions();
    BaseEntityType& Extensions(const Zorvik::BAM::Extensions& extensions);
};

class DataEntityType : public BaseEntityType
{
public:
    DataEntityType(const std::string& label, XsdSchema xsd = XsdSchema::NONE);
    DataEntityType(AdoptElement tag, DataSetElement&& other) noexcept
        : BaseEntityType{tag, std::move(other)}
    {}
};

class StrictEntityType : public BaseEntityType
{
public:
    StrictEntityType(const std::string& metatype, const std::string& label,
                     XsdSchema xsd = XsdSchema::NONE);
    StrictEntityType(AdoptElement tag, DataSetElement&& other) noexcept
        : BaseEntityType{tag, std::move(other)}
    {}
};

class InputOutputDataType : public StrictEntityType
{
public:
    InputOutputDataType(const std::string& metatype, const std::string& filename,
                        const std::string& label, XsdSchema xsd = XsdSchema::NONE);
    InputOutputDataType(AdoptElement tag, DataSetElement&& other) noexcept
        : StrictEntityType{tag, std::move(other)}
    {}
};

class IndexedDataType : public InputOutputDataType
{
public:
    IndexedDataType(const std::string& metatype, const std::string& filename,
                    const std::string& label, XsdSchema xsd = XsdSchema::NONE);
    IndexedDataType(AdoptElement tag, DataSetElement&& other) noexcept
        : InputOutputDataType{tag, std::move(other)}
    {}
};

// "Zorvik.SubreadFile.SubreadBamFile" -> "zorvik_subreadfile_subreadbamfile"
std::string TimeStampedNamePrefix(const std::string& metatype);

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
