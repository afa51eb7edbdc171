/*
 * Implements XML names split into prefix and local name, and the element tree held by value.
 * Copies rebuild each child through MakeStoredElement, so every copy owns its children in their
 * typed classes. Moves leave the source empty. Lookups by name accept either the local or the
 * qualified name. Const lookups that miss return a shared empty string, whereas non-const ones
 * insert what is missing.
 */
#include "dataset/DataSetElement.h"

#include <stdexcept>
#include <utility>

namespace Zorvik {
namespace BAM {
namespace internal {

XmlName::XmlName(std::string qualifiedName, bool verbatim)
    : qualifiedName_{std::move(qualifiedName)}, verbatim_{verbatim}
{
    // Example: "pbds:Foo" gives a prefix of size 4 and a local name at offset 5 of size 3. For
    // ":Foo", the colon is at 0, so the whole text is the local name. For "a:b:c", the local name
    // is "b:c".
    const auto colon = qualifiedName_.find(':');
    if (colon != std::string::npos && colon > 0) {
        prefixSize_ = colon;
        localNameOffset_ = colon + 1;
        localNameSize_ = qualifiedName_.size() - colon - 1;
    } else {
        localNameSize_ = qualifiedName_.size();
    }
}

XmlName::XmlName(XmlName&& other) noexcept
    : qualifiedName_{std::move(other.qualifiedName_)}
    , prefixSize_{other.prefixSize_}
    , localNameOffset_{other.localNameOffset_}
    , localNameSize_{other.localNameSize_}
    , verbatim_{other.verbatim_}
{
    // A moved-from std::string has only an unspecified value, so the name is cleared explicitly.
    other.qualifiedName_.clear();
    other.prefixSize_ = other.localNameOffset_ = other.localNameSize_ = 0;
    other.verbatim_ = false;
}

XmlName& XmlName::operator=(XmlName&& other) noexcept
{
    // Without this guard, a self-move would clear the name after moving it onto itself.
    if (this != &other) {
        qualifiedName_ = std::move(other.qualifiedName_);
        prefixSize_ = other.prefixSize_;
        localNameOffset_ = other.localNameOffset_;
        localNameSize_ = other.localNameSize_;
        verbatim_ = other.verbatim_;
        other.qualifiedName_.clear();
        other.prefixSize_ = other.localNameOffset_ = other.localNameSize_ = 0;
        other.verbatim_ = false;
    }
    return *this;
}

const std::string& EmptyString()
{
    // A function-local static gives one empty string whose reference stays valid for the life of
    // the program.
    static const std::string empty;
    return empty;
}

DataSetElement::DataSetElement(const std::string& label, XsdSchema xsd)
    : xsd_{xsd}, label_{label}
{}

DataSetElement::DataSetElement(XmlName label, XsdSchema xsd) : xsd_{xsd}, label_{std::move(label)}
{}

DataSetElement::DataSetElement(AdoptElement, DataSetElement&& other) noexcept
    : DataSetElement{std::move(other)}
{}

DataSetElement::DataSetElement(const DataSetElement& other)
    : xsd_{other.xsd_}, label_{other.label_}, text_{other.text_}, attributes_{other.attributes_}
{
    // A unique_ptr cannot be copied, so each child is copied as a plain element and re-typed from
    // its name.
    children_.reserve(other.children_.size());
    for (const auto& child : other.children_)
        children_.push_back(MakeStoredElement(DataSetElement{*child}));
}

DataSetElement::DataSetElement(DataSetElement&& other) noexcept
    : xsd_{other.xsd_}
    , label_{std::move(other.label_)}
    , text_{std::move(other.text_)}
    , attributes_{std::move(other.attributes_)}
    , children_{std::move(other.children_)}
{
    // Leaves the source an empty element with no text, attributes or children, rather than an
    // unspecified state.
    other.text_.clear();
    other.attributes_.clear();
    other.children_.clear();
}

DataSetElement& DataSetElement::operator=(const DataSetElement& other)
{
    if (this != &other) {
        // If copying throws, this element is left unchanged; the move that follows is noexcept.
        DataSetElement copy{other};
        *this = std::move(copy);
    }
    return *this;
}

DataSetElement& DataSetElement::operator=(DataSetElement&& other) noexcept
{
    if (this != &other) {
        xsd_ = other.xsd_;
        label_ = std::move(other.label_);
        text_ = std::move(other.text_);
        attributes_ = std::move(other.attributes_);
        children_ = std::move(other.children_);
        other.text_.clear();
        other.attributes_.clear();
        other.children_.clear();
    }
    return *this;
}

DataSetElement::~DataSetElement() = default;

bool DataSetElement::operator==(const DataSetElement& other) const
{
    // Names are compared by their full qualified text, so "a:X" and "b:X" differ. The verbatim
    // flag is not compared, and children must match in order.
    if (xsd_ != other.xsd_ || label_.QualifiedName() != other.label_.QualifiedName() ||
        text_ != other.text_ || attributes_ != other.attributes_ ||
        children_.size() != other.children_.size())
        return false;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (*children_[i] != *other.children_[i]) return false;
    }
    return true;
}

const std::string& DataSetElement::Attribute(const std::string& name) const
{
    const auto found = attributes_.find(name);
    // A miss inserts nothing.
    return found == attributes_.cend() ? EmptyString() : found->second;
}

// A miss inserts the name with an empty value.
std::string& DataSetElement::Attribute(const std::string& name) { return attributes_[name]; }

void DataSetElement::Attribute(const std::string& name, const std::string& value)
{
    attributes_[name] = value;
}

int DataSetElement::IndexOf(const std::string& label) const
{
    for (std::size_t i = 0; i < children_.size(); ++i) {
        const XmlName& name = children_[i]->Label();
        // The first match in document order wins, and "Filters" finds both "Filters" and
        // "pbds:Filters".
        if (name.LocalName() == label || name.QualifiedName() == label) return static_cast<int>(i);
    }
    return -1;
}

void DataSetElement::AddChild(const DataSetElement& element)
{
    // MakeStoredElement rebuilds the copy in the class its local name stands for.
    children_.push_back(MakeStoredElement(DataSetElement{element}));
}

void DataSetElement::AddChild(DataSetElement&& element)
{
    children_.push_back(MakeStoredElement(std::move(element)));
}

void DataSetElement::RemoveChild(std::size_t index)
{
    if (index >= children_.size()) throw std::out_of_range{"DataSetElement::RemoveChild"};
    // Every later child moves down one place, so indices taken before the call are stale.
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
}

const std::string& DataSetElement::TextOfChild(const std::string& label) const
{
    const int index = IndexOf(label);
    return index < 0 ? EmptyString() : children_[static_cast<std::size_t>(index)]->Text();
}

std::string& DataSetElement::TextOfChild(const std::string& label)
{
    // Appends a plain child with that name when none matches, then hands out its text for writing.
    return Child<DataSetElement>(label).text_;
}

void DataSetElement::TextOfChild(const std::string& label, const std::string& text)
{
    TextOfChild(label) = text;
}

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
