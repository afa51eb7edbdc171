#include "ModelRegistry.h"

#include "models/Q3D9Model.h"

namespace Zorvik {
namespace Consensus {

namespace internal {

ModelRegistryMap& ModelRegistryStorage()
{
    static ModelRegistryMap registry;
    return registry;
}

}  // namespace internal

const ModelRegistryMap& ModelRegistry()
{
    static const bool registered = (RegisterModels(), true);
    (void)registered;
    return internal::ModelRegistryStorage();
}

void RegisterModels()
{
    Q3D9NoCov::RegisterChemistries();
    // The other compiled chemistry models (T/Q5-D5/beta, T/Q5-D5.1,
    // T/Q5-D5.2 and T/Q6-D6/5.0) register here, in that order.

    // Then the four model forms read from files, each registering its form
    // creator with ModelFormFactory, in this order:
    //   Marginal::RegisterForm();
    //   PwSnrA::RegisterForm();
    //   PwSnr::RegisterForm();
    //   Snr::RegisterForm();
}

namespace {

// Fills the registry before main runs whenever this unit is linked in.
const bool registeredAtStartUp = (RegisterModels(), true);

}  // namespace

}  // namespace Consensus
}  // namespace Zorvik
