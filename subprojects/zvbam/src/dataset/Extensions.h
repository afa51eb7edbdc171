/*
 * Declares an extension element and the list element that holds them. Each has a building
 * constructor and an AdoptElement constructor that moves an existing generic element into the
 * typed class.
 */
#pragma once

#include "dataset/DataSetElement.h"

namespace Zorvik {
namespace BAM {

class ExtensionElement : public internal::DataSetElement
{
public:
    ExtensionElement();
    ExtensionElement(internal::AdoptElement tag, internal::DataSetElement&& other) noexcept
        : internal::DataSetElement{tag, std::move(other)}
    {}
};

class Extensions : public internal::DataSetListElement<ExtensionElement>
{
public:
    Extensions();
    Extensions(internal::AdoptElement tag, internal::DataSetElement&& other) noexcept
        : internal::DataSetListElement<ExtensionElement>{tag, std::move(other)}
    {}
};

}  // namespace BAM
}  // namespace Zorvik
