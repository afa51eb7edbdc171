#ifndef CONCORDIA_MODELFORMFACTORY_H
#define CONCORDIA_MODELFORMFACTORY_H

#include <string>

#include "ModelFormCreator.h"
#include "ModelName.h"

namespace Zorvik {
namespace Consensus {

/// The process-wide registry of model forms, and the loading of one model
/// file through the creator of the form it names. Static operations only.
/// The forms register during static initialisation; afterwards the registry
/// is only read, so it takes no lock.
class ModelFormFactory
{
public:
    ModelFormFactory() = delete;

    /// Adds the form's creator (not owned: the forms' creators are static
    /// objects) and returns true; false, changing nothing, when the form
    /// already has one.
    static bool Register(ModelForm form, ModelFormCreator* creator);

    /// Loads the JSON model file at `path` and registers its model under
    /// (its "ChemistryName", its "ModelForm", origin). False, with nothing
    /// registered, when the file cannot be read or parsed, when its
    /// "ConsensusModelVersion" is not "3.0.0", when a common key is missing
    /// or the form unknown or not registered, when it holds a number that is
    /// not finite, when the form refuses its keys, or when the name is
    /// already taken. Other exceptions pass to the caller.
    static bool LoadModelFromFile(const std::string& path, ModelOrigin origin);
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_MODELFORMFACTORY_H
