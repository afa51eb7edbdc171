/*
 * Builds a Provenance element and its ParentTool child, both in the datasets schema. The const
 * accessor reads the child through ChildOrEmpty and the non-const one through ChildOrCreate.
 */
#include "dataset/Provenance.h"

namespace Zorvik {
namespace BAM {

using internal::XsdSchema;

ParentTool::ParentTool() : internal::BaseEntityType{"ParentTool", XsdSchema::DATASETS} {}

Provenance::Provenance() : internal::DataSetElement{"Provenance", XsdSchema::DATASETS} {}

const Zorvik::BAM::ParentTool& Provenance::ParentTool() const
{
    return ChildOrEmpty<Zorvik::BAM::ParentTool>("ParentTool");
}

Zorvik::BAM::ParentTool& Provenance::ParentTool()
{
    return ChildOrCreate<Zorvik::BAM::ParentTool>("ParentTool");
}

}  // namespace BAM
}  // namespace Zorvik
