/*
 * Builds an empty ExtensionElement and an empty Extensions list, both tagged with the base data
 * model schema.
 */
#include "dataset/Extensions.h"

namespace Zorvik {
namespace BAM {

using internal::XsdSchema;

ExtensionElement::ExtensionElement()
    : internal::DataSetElement{"ExtensionElement", XsdSchema::BASE_DATA_MODEL}
{}

Extensions::Extensions()
    : internal::DataSetListElement<ExtensionElement>{"Extensions", XsdSchema::BASE_DATA_MODEL}
{}

}  // namespace BAM
}  // namespace Zorvik
