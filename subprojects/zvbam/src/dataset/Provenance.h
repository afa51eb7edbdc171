/*
 * Declares Provenance, which has a ParentTool child but no setter for it. The child is changed
 * only through the reference returned by the non-const accessor.
 */
#pragma once

#include "dataset/EntityTypes.h"

namespace Zorvik {
namespace BAM {

class ParentTool : public internal::BaseEntityType
{
public:
    ParentTool();
    ParentTool(internal::AdoptElement tag, internal::DataSetElement&& other) noexcept
        : internal::BaseEntityType{tag, std::move(other)}
    {}
};

class Provenance : public internal::DataSetElement
{
public:
    Provenance();
    Provenance(internal::AdoptElement tag, internal::DataSetElement&& other) noexcept
        : internal::DataSetElement{tag, std::move(other)}
    {}

    const Zorvik::BAM::ParentTool& ParentTool() const;
    Zorvik::BAM::ParentTool& ParentTool();
};

}  // namespace BAM
}  // namespace Zorvik
