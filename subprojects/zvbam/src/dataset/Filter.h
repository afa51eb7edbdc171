/*
 * Declares the filter elements: Property, its list Properties, Filter, which holds a Properties
 * child, and its list Filters. A Filter's properties are read through the const accessor, changed
 * through the reference the non-const one returns, or replaced whole by the setter.
 */
#pragma once

#include <string>

#include "dataset/DataSetElement.h"

namespace Zorvik {
namespace BAM {

// One test of a filter: record field "Name", compared by "Operator" with "Value".
class Property : public internal::DataSetElement
{
public:
    // Every argument has a default, so a Property can be built with no arguments; each argument
    // becomes the matching attribute in the constructor.
    Property(const std::string& name = std::string{}, const std::string& value = std::string{},
             const std::string& op = std::string{});
    Property(internal::AdoptElement tag, internal::DataSetElement&& other) noexcept
        : internal::DataSetElement{tag, std::move(other)}
    {}
};

class Properties : public internal::DataSetListElement<Property>
{
public:
    Properties();
    Properties(internal::AdoptElement tag, internal::DataSetElement&& other) noexcept
        : internal::DataSetListElement<Property>{tag, std::move(other)}
    {}
};

// Filter is tagged with the datasets schema, while its Property children use the base data model
// schema.
class Filter : public internal::DataSetElement
{
public:
    Filter();
    Filter(internal::AdoptElement tag, internal::DataSetElement&& other) noexcept
        : internal::DataSetElement{tag, std::move(other)}
    {}

    const Zorvik::BAM::Properties& Properties() const;
    Zorvik::BAM::Properties& Properties();
    Filter& Properties(const Zorvik::BAM::Properties& properties);
};

class Filters : public internal::DataSetListElement<Filter>
{
public:
    Filters();
    Filters(internal::AdoptElement tag, internal::DataSetElement&& other) noexcept
        : internal::DataSetListElement<Filter>{tag, std::move(other)}
    {}

    // Appends copies of all the other list's filters.
    Filters& operator+=(const Filters& other);
};

}  // namespace BAM
}  // namespace Zorvik
