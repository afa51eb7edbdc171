#ifndef CONCORDIA_MODELFORMCREATOR_H
#define CONCORDIA_MODELFORMCREATOR_H

#include <memory>

#include <boost/property_tree/ptree.hpp>

#include "ModelCreator.h"

namespace Zorvik {
namespace Consensus {

/// Builds model creators of one model form from model files. Each form keeps
/// one static instance and registers it with ModelFormFactory at start-up.
class ModelFormCreator
{
public:
    virtual ~ModelFormCreator() = default;

    /// A new model creator holding the form's parameters, read from the tree
    /// of a whole model file (its root). Throws MalformedModelFile when the
    /// form's own keys are missing or malformed.
    virtual std::unique_ptr<ModelCreator> LoadCreator(
        const boost::property_tree::ptree& tree) const = 0;
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_MODELFORMCREATOR_H
