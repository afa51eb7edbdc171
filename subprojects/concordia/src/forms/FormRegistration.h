#ifndef CONCORDIA_FORMS_FORMREGISTRATION_H
#define CONCORDIA_FORMS_FORMREGISTRATION_H

#include <stdexcept>

#include "ModelFormFactory.h"
#include "ModelName.h"
#include "forms/ModelFormCreatorImpl.h"

namespace Zorvik {
namespace Consensus {

/// A form's creator object, registered with the form factory when the
/// registration is built. A form's RegisterForm keeps one as a function-local
/// static, so the form registers once per process; a form that is already
/// registered throws, which leaves the static unbuilt, so a later call
/// tries again.
template <typename C>
class FormRegistration
{
public:
    explicit FormRegistration(ModelForm form)
    {
        if (!ModelFormFactory::Register(form, &creator_))
            throw std::runtime_error("duplicate model form inserted into form factory!");
    }

    FormRegistration(const FormRegistration&) = delete;
    FormRegistration& operator=(const FormRegistration&) = delete;

private:
    ModelFormCreatorImpl<C> creator_;
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_FORMS_FORMREGISTRATION_H
