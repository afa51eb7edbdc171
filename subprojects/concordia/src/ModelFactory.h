#ifndef CONCORDIA_MODELFACTORY_H
#define CONCORDIA_MODELFACTORY_H

#include <memory>

#include "ModelCreator.h"
#include "ModelName.h"


namespace Zorvik {
namespace Consensus {

/// The process-wide model factory; static operations only.
class ModelFactory
{
public:
    ModelFactory() = delete;

    /// Hands the creator to the registry under the name: true when
    /// registered; false when the name was taken, in which case the creator
    /// is destroyed. The argument is left empty either way.
    static bool Register(const ModelName& name, std::unique_ptr<ModelCreator>&& creator);
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_MODELFACTORY_H
