/*
 * Reads a dataset document with pugixml into a generic DataSetBase tree. ReadDataSetXml parses the
 * stream and gives the root the document's element name. It copies the root's attributes,
 * registering each "xmlns" one in the dataset's namespace registry through RegisterNamespace. Each
 * child then goes to ReadDataSetXmlElement, which recurses with a depth counter and throws once a
 * node reaches MaxXmlNestingDepth.
 */
#include <istream>
#include <stdexcept>
#include <vector>

#include <pugixml.hpp>

#include "dataset/DataSetXml.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace BAM {
namespace internal {

namespace {

// Pieces between colons; an empty piece after a final colon does not count.
std::vector<std::string> SplitAtColons(const std::string& text)
{
    // "xmlns:pbds" gives {"xmlns", "pbds"}; "xmlns" and "xmlns:" both give {"xmlns"}.
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const auto colon = text.find(':', start);
        if (colon == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, colon - start));
        start = colon + 1;
    }
    return pieces;
}

void RegisterNamespace(DataSetBase& dataset, const std::string& name, const std::string& uri)
{
    const std::vector<std::string> pieces = SplitAtColons(name);
    // More than one colon, as in "xmlns:a:b", has no meaning here and throws.
    if (pieces.size() > 2)
        throw std::runtime_error{"malformed xmlns attribute: " + Utility::BoundedText(name)};
    XmlNamespaceRegistry& registry = dataset.Namespaces();
    // The schema comes from the URI alone; a prefixed declaration registers pieces[1] as its
    // prefix, while a bare one sets the default schema.
    const XsdSchema xsd = registry.XsdForUri(uri);
    if (pieces.size() == 2)
        registry.Register(xsd, XmlNamespaceInfo{pieces[1], uri});
    else
        registry.SetDefaultXsd(xsd);
}

// Returns the exception so that both callers share one message; the caller throws it.
std::runtime_error TooDeep()
{
    return std::runtime_error{"could not read XML file: elements nested deeper than " +
                              std::to_string(MaxXmlNestingDepth) + " levels"};
}

}  // namespace

std::unique_ptr<DataSetBase> ReadDataSetXml(std::istream& in)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result loaded = doc.load(in);
    // Only pugixml's numeric status goes into the message, not the offset.
    if (loaded.status != pugi::status_ok)
        throw std::runtime_error{"could not read XML file, error code:" +
                                 std::to_string(static_cast<int>(loaded.status))};

    const pugi::xml_node root = doc.document_element();
    if (!root) throw std::runtime_error{"could not fetch XML root node"};

    auto dataset = std::make_unique<DataSetBase>();
    // The new root keeps the schema and default attributes of a fresh DataSetBase; only the name
    // becomes the document's, stored verbatim.
    DataSetElement renamed{XmlName{root.name(), true}, dataset->Xsd()};
    renamed.Attributes() = dataset->Attributes();
    static_cast<DataSetElement&>(*dataset) = std::move(renamed);

    for (const pugi::xml_attribute& attribute : root.attributes()) {
        const std::string name = attribute.name();
        // Every attribute, including the xmlns ones, is stored, so it is written back, and a
        // document value replaces a default of the same name.
        dataset->Attribute(name, attribute.value());
        if (name.compare(0, 5, "xmlns") == 0) RegisterNamespace(*dataset, name, attribute.value());
    }

    for (const pugi::xml_node& child : root.children())
        ReadDataSetXmlElement(child, *dataset, 1);
    return dataset;
}

void ReadDataSetXmlElement(const pugi::xml_node& node, DataSetElement& parent, std::size_t depth)
{
    const std::string name = node.name();
    // Nodes without a name, such as text nodes, are skipped before the depth test.
    if (name.empty()) return;
    // With the limit at 256, depths 1 to 255 are accepted.
    if (depth >= MaxXmlNestingDepth) throw TooDeep();

    // Read elements get schema NONE; the prefix they are written with comes from the verbatim
    // name.
    DataSetElement element{XmlName{name, true}, XsdSchema::NONE};
    // text() is the node's first text or CDATA child; get() yields "" when there is none.
    element.Text(node.text().get());
    for (const pugi::xml_attribute& attribute : node.attributes())
        element.Attribute(attribute.name(), attribute.value());
    for (const pugi::xml_node& child : node.children())
        ReadDataSetXmlElement(child, element, depth + 1);
    // The element is appended only after its whole subtree is built, so a throw below leaves the
    // parent unchanged.
    parent.AddChild(std::move(element));
}

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
