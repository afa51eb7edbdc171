/*
 * Builds filter elements. A Property stores its name, value and operator as attributes, Properties
 * lists them, a Filter reaches its Properties child, and Filters lists filters.
 */
#include "dataset/Filter.h"

#include <vector>

namespace Zorvik {
namespace BAM {

using internal::XsdSchema;

Property::Property(const std::string& name, const std::string& value, const std::string& op)
    : internal::DataSetElement{"Property", XsdSchema::BASE_DATA_MODEL}
{
    Attribute("Name", name);
    Attribute("Value", value);
    Attribute("Operator", op);
}

Properties::Properties()
    : internal::DataSetListElement<Property>{"Properties", XsdSchema::BASE_DATA_MODEL}
{}

Filter::Filter() : internal::DataSetElement{"Filter", XsdSchema::DATASETS} {}

const Zorvik::BAM::Properties& Filter::Properties() const
{
    return ChildOrEmpty<Zorvik::BAM::Properties>("Properties");
}

Zorvik::BAM::Properties& Filter::Properties()
{
    return ChildOrCreate<Zorvik::BAM::Properties>("Properties");
}

// Returns this filter so setter calls can be chained.
Filter& Filter::Properties(const Zorvik::BAM::Properties& properties)
{
    SetChild("Properties", properties);
    return *this;
}

Filters::Filters() : internal::DataSetListElement<Filter>{"Filters", XsdSchema::DATASETS} {}

// Unlike the ExternalResources merge, nothing is deduplicated: merging a list of two filters with
// another list holding the same two gives four entries.
Filters& Filters::operator+=(const Filters& other)
{
    // Copy first, so that merging a list into itself doubles it exactly once.
    const std::vector<internal::DataSetElement> incoming(other.Children().begin(),
                                                         other.Children().end());
    for (const auto& filter : incoming)
        AddChild(filter);
    return *this;
}

}  // namespace BAM
}  // namespace Zorvik
