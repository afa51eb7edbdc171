#ifndef CONCORDIA_MODELCREATOR_H
#define CONCORDIA_MODELCREATOR_H

#include <memory>

#include "ModelConfig.h"
#include "SNR.h"

namespace Zorvik {
namespace Consensus {

/// Builds the models of one registered name, one per read.
class ModelCreator
{
public:
    virtual ~ModelCreator() = default;

    /// A new model for a read with these signal-to-noise ratios.
    virtual std::unique_ptr<ModelConfig> Create(const Data::SNR& snr) const = 0;
};

/// The creator of a compiled model M, which is built from the ratios alone.
template <typename M>
class ModelCreatorImpl : public ModelCreator
{
public:
    std::unique_ptr<ModelConfig> Create(const Data::SNR& snr) const override
    {
        return std::make_unique<M>(snr);
    }
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_MODELCREATOR_H
