/*
 * Sets the attributes shared by entity elements. The base type fills in Version, a strict entity
 * adds MetaType, TimeStampedName and UniqueId, and an input/output type adds ResourceId. Each
 * constructor runs its base first, so an IndexedDataType carries all of them.
 */
#include "dataset/EntityTypes.h"

#include "dataset/Extensions.h"
#include "dataset/Timestamp.h"
#include "dataset/UniqueId.h"

namespace Zorvik {
namespace BAM {
namespace internal {

const std::string& EntityXmlVersion()
{
    static const std::string version{"3.0.1"};
    return version;
}

std::string TimeStampedNamePrefix(const std::string& metatype)
{
    std::string result;
    result.reserve(metatype.size());
    for (const char c : metatype) {
        if (c == '.')
            result += '_';
        else if (c >= 'A' && c <= 'Z')  // C-locale lower-casing
            result += static_cast<char>(c - 'A' + 'a');
        else
            result += c;
    }
    return result;
}

BaseEntityType::BaseEntityType(const std::string& label, XsdSchema xsd) : DataSetElement{label, xsd}
{
    std::string& version = Attribute("Version");
    // A Version already non-empty is kept; only an empty one gets the constant.
    if (version.empty()) version = EntityXmlVersion();
}

const Zorvik::BAM::Extensions& BaseEntityType::Extensions() const
{
    // The const form returns an empty value without adding a child, while the non-const form below
    // creates one.
    return ChildOrEmpty<Zorvik::BAM::Extensions>("Extensions");
}

Zorvik::BAM::Extensions& BaseEntityType::Extensions()
{
    return ChildOrCreate<Zorvik::BAM::Extensions>("Extensions");
}

BaseEntityType& BaseEntityType::Extensions(const Zorvik::BAM::Extensions& extensions)
{
    SetChild("Extensions", extensions);
    return *this;
}

DataEntityType::DataEntityType(const std::string& label, XsdSchema xsd) : BaseEntityType{label, xsd}
{}

StrictEntityType::StrictEntityType(const std::string& metatype, const std::string& label,
                                   XsdSchema xsd)
    : BaseEntityType{label, xsd}
{
    Attribute("MetaType", metatype);
    // The timestamp and id are fresh on each construction, so two elements with the same metatype
    // still differ.
    Attribute("TimeStampedName", TimeStampedNamePrefix(metatype) + "-" + CurrentDataSetTimestamp());
    Attribute("UniqueId", NewUniqueId());
}

InputOutputDataType::InputOutputDataType(const std::string& metatype, const std::string& filename,
                                         const std::string& label, XsdSchema xsd)
    : StrictEntityType{metatype, label, xsd}
{
    // The filename is stored as given, without being resolved against any folder.
    Attribute("ResourceId", filename);
}

IndexedDataType::IndexedDataType(const std::string& metatype, const std::string& filename,
                                 const std::string& label, XsdSchema xsd)
    : InputOutputDataType{metatype, filename, label, xsd}
{}

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
