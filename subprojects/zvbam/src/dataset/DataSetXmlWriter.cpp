#include <ostream>
#include <stdexcept>

#include <pugixml.hpp>

#include "dataset/DataSetXml.h"

namespace Zorvik {
namespace BAM {
namespace internal {

namespace {

// Prefix of a written name: the text before a colon that is not its first
// character; empty otherwise.
std::string WrittenPrefix(const std::string& name)
{
    const auto colon = name.find(':');
    if (colon == std::string::npos || colon == 0) return std::string{};
    return name.substr(0, colon);
}

void AppendAttributes(const DataSetElement& element, pugi::xml_node& node)
{
    for (const auto& attribute : element.Attributes()) {
        if (attribute.first.empty()) continue;
        node.append_attribute(attribute.first.c_str()).set_value(attribute.second.c_str());
    }
}

void AddAttributeIfMissing(pugi::xml_node& node, const std::string& name, const std::string& value)
{
    if (node.attribute(name.c_str())) return;
    node.append_attribute(name.c_str()).set_value(value.c_str());
}

// True when the element's written name comes from the registry rather than
// from the element itself.
bool NameFromRegistry(const DataSetElement& element)
{
    return !element.Label().Verbatim() && element.Label().PrefixSize() == 0;
}

// The schema whose prefix a registry-named element is written with: its own,
// or, when it has none, the one its local name stands for.
XsdSchema WrittenSchema(const DataSetElement& element, const XmlNamespaceRegistry& registry)
{
    if (element.Xsd() != XsdSchema::NONE) return element.Xsd();
    return registry.XsdForElement(element.Label().LocalName());
}

}  // namespace

std::string XmlQualifiedName(const DataSetElement& element, const XmlNamespaceRegistry& registry)
{
    const XmlName& label = element.Label();
    if (!NameFromRegistry(element)) return label.QualifiedName();

    // An element of no known schema is written by its bare local name: a
    // prefix that a document declared for an unknown namespace (registered
    // under NONE) does not belong to it, and ":Name" is no XML name at all.
    const XsdSchema xsd = WrittenSchema(element, registry);
    if (xsd == XsdSchema::NONE) return label.LocalName();
    const std::string& prefix = registry.Namespace(xsd).Prefix();
    if (prefix.empty()) return label.LocalName();
    return prefix + ":" + label.LocalName();
}

void WriteDataSetXmlElement(const DataSetElement& element, const XmlNamespaceRegistry& registry,
                            std::map<XsdSchema, std::string>& prefixesInUse,
                            pugi::xml_node& parent)
{
    const std::string name = XmlQualifiedName(element, registry);
    if (name.empty()) return;

    pugi::xml_node node = parent.append_child(name.c_str());
    if (!element.Text().empty()) node.text().set(element.Text().c_str());

    // A prefix taken from the registry is recorded under the schema it was
    // taken for, so that the root declares it even when no element of that
    // schema's own is written (e.g. a "TotalLength" added to a metadata
    // element read from a document that declares no prefixes).
    const std::string prefix = WrittenPrefix(name);
    if (!prefix.empty())
        prefixesInUse[NameFromRegistry(element) ? WrittenSchema(element, registry) : element.Xsd()] =
            prefix;

    AppendAttributes(element, node);
    for (const DataSetElement& child : element.Children())
        WriteDataSetXmlElement(child, registry, prefixesInUse, node);
}

void WriteDataSetXml(const DataSetBase& dataset, std::ostream& out)
{
    const XmlNamespaceRegistry& registry = dataset.Namespaces();
    const std::string name = XmlQualifiedName(dataset, registry);
    if (name.empty()) throw std::runtime_error{"could not convert dataset node to XML"};

    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(name.c_str());
    if (!dataset.Text().empty()) root.text().set(dataset.Text().c_str());
    AppendAttributes(dataset, root);

    std::map<XsdSchema, std::string> prefixesInUse;
    prefixesInUse[dataset.Xsd()] = WrittenPrefix(name);
    for (const DataSetElement& child : dataset.Children())
        WriteDataSetXmlElement(child, registry, prefixesInUse, root);

    pugi::xml_node declaration = doc.prepend_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("utf-8");

    const std::string& defaultUri = registry.DefaultNamespace().Uri();
    AddAttributeIfMissing(root, "xmlns", defaultUri);
    AddAttributeIfMissing(root, "xmlns:xsi", XsiNamespaceUri());
    AddAttributeIfMissing(root, "xsi:schemaLocation", defaultUri);
    for (const auto& entry : prefixesInUse) {
        if (entry.first == XsdSchema::NONE || entry.second.empty()) continue;
        AddAttributeIfMissing(root, "xmlns:" + entry.second, registry.Namespace(entry.first).Uri());
    }

    doc.save(out, "\t", pugi::format_indent, pugi::encoding_utf8);
}

void WriteDataSetXml(const std::unique_ptr<DataSetBase>& dataset, std::ostream& out)
{
    WriteDataSetXml(*dataset, out);
}

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
