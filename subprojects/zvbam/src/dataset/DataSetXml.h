#pragma once

#include <cstddef>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

#include "dataset/DataSetBase.h"

namespace pugi {
class xml_node;
}

namespace Zorvik {
namespace BAM {
namespace internal {

// Documents nested deeper than this are refused: the tree is built, copied,
// written and destroyed recursively, and a hostile file must not be able to
// exhaust the stack.
constexpr std::size_t MaxXmlNestingDepth = 256;

// Reads a dataset document into a generic dataset whose root keeps the
// document's element name, attributes and children.
std::unique_ptr<DataSetBase> ReadDataSetXml(std::istream& in);

// Appends the element built from the node (with its subtree) to the parent;
// nodes without a name (text, CDATA) add nothing. The depth is that of the
// node below the root (its children are at depth + 1).
void ReadDataSetXmlElement(const pugi::xml_node& node, DataSetElement& parent,
                           std::size_t depth = 1);

// The name under which an element is written: as stored when read from a
// document or prefixed, else the registry's prefix for its schema (its own,
// or the one its local name stands for), a colon and the local name; the bare
// local name when that schema is NONE or its prefix is empty.
std::string XmlQualifiedName(const DataSetElement& element, const XmlNamespaceRegistry& registry);

void WriteDataSetXml(const DataSetBase& dataset, std::ostream& out);
void WriteDataSetXml(const std::unique_ptr<DataSetBase>& dataset, std::ostream& out);

void WriteDataSetXmlElement(const DataSetElement& element, const XmlNamespaceRegistry& registry,
                            std::map<XsdSchema, std::string>& prefixesInUse,
                            pugi::xml_node& parent);

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
