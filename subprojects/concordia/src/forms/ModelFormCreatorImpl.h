#ifndef CONCORDIA_FORMS_MODELFORMCREATORIMPL_H
#define CONCORDIA_FORMS_MODELFORMCREATORIMPL_H

#include <memory>
#include <stdexcept>

#include <boost/property_tree/exceptions.hpp>
#include <boost/property_tree/ptree.hpp>

#include "ModelCreator.h"
#include "ModelError.h"
#include "ModelFormCreator.h"

namespace Zorvik {
namespace Consensus {

/// The form creator of a model form whose model creator is C: a new C reads
/// the form's keys from the model file's tree with C::Load.
template <typename C>
class ModelFormCreatorImpl : public ModelFormCreator
{
public:
    /// A size or range error and any property-tree error (missing key, text
    /// that is not a number) become MalformedModelFile, so their details
    /// never leave here; other exceptions pass unchanged. The half-read
    /// creator is freed either way.
    std::unique_ptr<ModelCreator> LoadCreator(
        const boost::property_tree::ptree& tree) const override
    {
        auto creator = std::make_unique<C>();
        try {
            creator->Load(tree);
        } catch (const std::invalid_argument&) {
            throw Exception::MalformedModelFile{};
        } catch (const boost::property_tree::ptree_error&) {
            throw Exception::MalformedModelFile{};
        }
        return creator;
    }
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_FORMS_MODELFORMCREATORIMPL_H
