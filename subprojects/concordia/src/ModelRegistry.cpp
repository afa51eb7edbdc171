#include "ModelRegistry.h"

#include "forms/Marginal.h"
#include "forms/PwSnr.h"
#include "forms/PwSnrA.h"
#include "forms/Snr.h"
#include "models/Q3D9Model.h"
#include "models/T_Q5D5BetaModel.h"
#include "models/T_Q5D5v1Model.h"
#include "models/T_Q5D5v2Model.h"
#include "models/T_Q6D6v5Model.h"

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
    T_Q5D5Beta::RegisterChemistries();
    T_Q5D5v1::RegisterChemistries();
    T_Q5D5v2::RegisterChemistries();
    T_Q6D6v5::RegisterChemistries();
    // Then the four model forms read from files, each registering its form
    // creator with the form factory.
    Marginal::RegisterForm();
    PwSnrA::RegisterForm();
    PwSnr::RegisterForm();
    Snr::RegisterForm();
}

namespace {

// Fills the registry before main runs whenever this unit is linked in.
const bool registeredAtStartUp = (RegisterModels(), true);

}  // namespace

}  // namespace Consensus
}  // namespace Zorvik
