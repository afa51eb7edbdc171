#ifndef CONCORDIA_COMPILEDMODELREGISTRATION_H
#define CONCORDIA_COMPILEDMODELREGISTRATION_H

#include <memory>
#include <set>
#include <string>

#include "ModelCreator.h"
#include "ModelError.h"
#include "ModelFactory.h"
#include "ModelName.h"

namespace Zorvik {
namespace Consensus {

/// Registers a creator of the compiled model M under each chemistry name
/// (in sorted order) with origin Compiled; a taken name throws
/// DuplicateModel. A model's RegisterChemistries keeps one such object as a
/// function-local static, so the registration runs once per process (and is
/// tried again after a throw).
template <typename M>
class CompiledModelRegistration
{
public:
    CompiledModelRegistration(ModelForm form, const std::set<std::string>& chemistries)
    {
        for (const auto& chemistry : chemistries) {
            if (!ModelFactory::Register(ModelName{ModelOrigin::Compiled, form, chemistry},
                                        std::make_unique<ModelCreatorImpl<M>>()))
                throw Exception::DuplicateModel{chemistry};
        }
    }
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_COMPILEDMODELREGISTRATION_H
