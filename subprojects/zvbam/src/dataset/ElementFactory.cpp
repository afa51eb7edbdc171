#include <functional>
#include <string>
#include <unordered_map>

#include "dataset/DataSetBase.h"

namespace Zorvik {
namespace BAM {
namespace internal {

namespace {

using Maker = std::function<ElementPtr(DataSetElement&&)>;

template <typename T>
Maker MakerFor()
{
    return [](DataSetElement&& element) -> ElementPtr {
        return std::make_unique<T>(AdoptElement{}, std::move(element));
    };
}

// Element names that stand for a typed class. Dataset roots found below the
// top ("DataSets" children) stay plain: they carry no registry of their own.
const std::unordered_map<std::string, Maker>& Makers()
{
    static const std::unordered_map<std::string, Maker> makers{
        {"ExtensionElement", MakerFor<ExtensionElement>()},
        {"Extensions", MakerFor<Extensions>()},
        {"ExternalResource", MakerFor<ExternalResource>()},
        {"ExternalResources", MakerFor<ExternalResources>()},
        {"FileIndex", MakerFor<FileIndex>()},
        {"FileIndices", MakerFor<FileIndices>()},
        {"Filter", MakerFor<Filter>()},
        {"Filters", MakerFor<Filters>()},
        {"ParentTool", MakerFor<ParentTool>()},
        {"Property", MakerFor<Property>()},
        {"Properties", MakerFor<Properties>()},
        {"Provenance", MakerFor<Provenance>()},
        {"DataSets", MakerFor<SubDataSets>()},
        {"DataSetMetadata", MakerFor<DataSetMetadata>()},
    };
    return makers;
}

}  // namespace

ElementPtr MakeStoredElement(DataSetElement&& element)
{
    const auto& makers = Makers();
    const auto found = makers.find(element.Label().LocalName());
    if (found == makers.cend()) return std::make_unique<DataSetElement>(std::move(element));
    return found->second(std::move(element));
}

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
