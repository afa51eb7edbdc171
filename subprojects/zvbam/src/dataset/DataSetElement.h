#pragma once

#include <cstddef>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "dataset/XmlNamespaces.h"

namespace Zorvik {
namespace BAM {
namespace internal {

// Qualified element name: "prefix:local" or "local". Only the first ':' splits,
// and a leading ':' stays part of the local name.
class XmlName
{
public:
    explicit XmlName(std::string qualifiedName, bool verbatim = false);

    XmlName(const XmlName&) = default;
    XmlName& operator=(const XmlName&) = default;
    // A moved-from name is the empty name: its parts must not keep pointing
    // past the end of the text it gave away.
    XmlName(XmlName&& other) noexcept;
    XmlName& operator=(XmlName&& other) noexcept;

    const std::string& QualifiedName() const { return qualifiedName_; }
    std::string Prefix() const { return qualifiedName_.substr(0, prefixSize_); }
    std::string LocalName() const { return qualifiedName_.substr(localNameOffset_, localNameSize_); }
    std::size_t PrefixSize() const { return prefixSize_; }
    // Names read from a document are written back exactly as stored.
    bool Verbatim() const { return verbatim_; }

private:
    std::string qualifiedName_;
    std::size_t prefixSize_ = 0;
    std::size_t localNameOffset_ = 0;
    std::size_t localNameSize_ = 0;
    bool verbatim_ = false;
};

// Tag for the constructors that take over the data of an existing element
// without adding any default attributes or children.
struct AdoptElement
{};

class DataSetElement;

// Stored children are owned one by one, so a reference to a child survives
// appends to (and reallocation of) its parent's child list.
using ElementPtr = std::unique_ptr<DataSetElement>;

// Makes the stored form of an element: the typed class its local name stands
// for (ExternalResource, Filters, ...), or a plain element. Defined next to
// the typed classes.
ElementPtr MakeStoredElement(DataSetElement&& element);

template <typename T>
T& ViewAs(ElementPtr& slot);

// Iterates a child list, handing out each child as T (T may be const).
template <typename T>
class ElementIterator
{
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::remove_const_t<T>;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T&;

    explicit ElementIterator(std::vector<ElementPtr>::iterator it) : it_{it} {}

    reference operator*() const { return ViewAs<value_type>(*it_); }
    pointer operator->() const { return &**this; }
    ElementIterator& operator++()
    {
        ++it_;
        return *this;
    }
    ElementIterator operator++(int)
    {
        ElementIterator old{*this};
        ++it_;
        return old;
    }
    bool operator==(const ElementIterator& other) const { return it_ == other.it_; }
    bool operator!=(const ElementIterator& other) const { return it_ != other.it_; }

private:
    std::vector<ElementPtr>::iterator it_;
};

template <typename T>
class ElementRange
{
public:
    explicit ElementRange(std::vector<ElementPtr>& children) : children_{&children} {}

    ElementIterator<T> begin() const { return ElementIterator<T>{children_->begin()}; }
    ElementIterator<T> end() const { return ElementIterator<T>{children_->end()}; }
    std::size_t size() const { return children_->size(); }
    bool empty() const { return children_->empty(); }
    T& operator[](std::size_t i) const { return ViewAs<std::remove_const_t<T>>(children_->at(i)); }

private:
    std::vector<ElementPtr>* children_;
};

const std::string& EmptyString();

// One default-built T per process, handed out by read-only accessors when a
// child is absent and copied by the get-or-create accessors.
template <typename T>
const T& EmptyElement()
{
    static const T instance;
    return instance;
}

// One node of a dataset document: schema, name, text, attributes (ordered by
// name) and children in document order, all held by value.
class DataSetElement
{
public:
    explicit DataSetElement(const std::string& label, XsdSchema xsd = XsdSchema::NONE);
    explicit DataSetElement(XmlName label, XsdSchema xsd = XsdSchema::NONE);
    DataSetElement(AdoptElement, DataSetElement&& other) noexcept;

    DataSetElement(const DataSetElement& other);
    DataSetElement(DataSetElement&& other) noexcept;
    DataSetElement& operator=(const DataSetElement& other);
    DataSetElement& operator=(DataSetElement&& other) noexcept;
    virtual ~DataSetElement();

    bool operator==(const DataSetElement& other) const;
    bool operator!=(const DataSetElement& other) const { return !(*this == other); }

    // Name and content
    XsdSchema Xsd() const { return xsd_; }
    const XmlName& Label() const { return label_; }
    const std::string& Text() const { return text_; }
    void Text(const std::string& text) { text_ = text; }

    // Attributes
    const std::map<std::string, std::string>& Attributes() const { return attributes_; }
    std::map<std::string, std::string>& Attributes() { return attributes_; }
    const std::string& Attribute(const std::string& name) const;
    std::string& Attribute(const std::string& name);
    void Attribute(const std::string& name, const std::string& value);
    bool HasAttribute(const std::string& name) const { return attributes_.count(name) > 0; }

    // Children
    ElementRange<const DataSetElement> Children() const { return ElementRange<const DataSetElement>{children_}; }
    ElementRange<DataSetElement> Children() { return ElementRange<DataSetElement>{children_}; }
    std::size_t NumChildren() const { return children_.size(); }
    int IndexOf(const std::string& label) const;
    bool HasChild(const std::string& label) const { return IndexOf(label) != -1; }
    void AddChild(const DataSetElement& element);
    void AddChild(DataSetElement&& element);
    // Removes the child at the index; std::out_of_range when there is none.
    void RemoveChild(std::size_t index);

    template <typename T = DataSetElement>
    const T& Child(std::size_t index) const
    {
        return ViewAs<T>(children_.at(index));
    }
    template <typename T = DataSetElement>
    T& Child(std::size_t index)
    {
        return ViewAs<T>(children_.at(index));
    }
    // Throws std::out_of_range when no child matches.
    template <typename T = DataSetElement>
    const T& Child(const std::string& label) const
    {
        return Child<T>(static_cast<std::size_t>(IndexOf(label)));
    }
    // Appends a plain child of that name when no child matches.
    template <typename T = DataSetElement>
    T& Child(const std::string& label)
    {
        if (!HasChild(label)) AddChild(DataSetElement{label});
        return Child<T>(static_cast<std::size_t>(IndexOf(label)));
    }

    const std::string& TextOfChild(const std::string& label) const;
    std::string& TextOfChild(const std::string& label);
    void TextOfChild(const std::string& label, const std::string& text);

protected:
    std::vector<ElementPtr>& ChildSlots() const { return children_; }

    // The three forms of every typed child accessor.
    template <typename T>
    const T& ChildOrEmpty(const std::string& label) const
    {
        const int index = IndexOf(label);
        if (index < 0) return EmptyElement<T>();
        return Child<T>(static_cast<std::size_t>(index));
    }
    template <typename T>
    T& ChildOrCreate(const std::string& label)
    {
        if (!HasChild(label)) AddChild(EmptyElement<T>());
        return Child<T>(static_cast<std::size_t>(IndexOf(label)));
    }
    template <typename T>
    void SetChild(const std::string& label, const T& value)
    {
        DataSetElement& child = ChildOrCreate<T>(label);
        child = value;
    }

private:
    XsdSchema xsd_;
    XmlName label_;
    std::string text_;
    std::map<std::string, std::string> attributes_;
    // Mutable because a read-only typed view may need to swap a child into
    // its typed class once (see ViewAs); the element's value never changes.
    mutable std::vector<ElementPtr> children_;
};

// Hands out a stored child as T. Children are stored in the class their name
// stands for, so this is normally a plain dynamic_cast. A child stored in
// another class (e.g. a child named "Foo" read as ExternalResource) is moved
// once into a new T object; its value is unchanged.
template <typename T>
T& ViewAs(ElementPtr& slot)
{
    if constexpr (std::is_same_v<T, DataSetElement>) {
        return *slot;
    } else {
        if (auto* typed = dynamic_cast<T*>(slot.get())) return *typed;
        auto fresh = std::make_unique<T>(AdoptElement{}, std::move(*slot));
        T& result = *fresh;
        slot = std::move(fresh);
        return result;
    }
}

// An element whose children are all of type T.
template <typename T>
class DataSetListElement : public DataSetElement
{
public:
    using DataSetElement::DataSetElement;

    void Add(const T& element) { AddChild(element); }

    // Removes every child equal to the element, keeping the others in order.
    void Remove(const T& element)
    {
        for (std::size_t i = NumChildren(); i > 0; --i) {
            if (Child(i - 1) == element) RemoveChild(i - 1);
        }
    }

    std::size_t Size() const { return NumChildren(); }
    const T& operator[](std::size_t index) const { return Child<T>(index); }
    T& operator[](std::size_t index) { return Child<T>(index); }

    ElementIterator<const T> begin() const { return ElementIterator<const T>{ChildSlots().begin()}; }
    ElementIterator<const T> end() const { return ElementIterator<const T>{ChildSlots().end()}; }
    ElementIterator<T> begin() { return ElementIterator<T>{ChildSlots().begin()}; }
    ElementIterator<T> end() { return ElementIterator<T>{ChildSlots().end()}; }
};

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
