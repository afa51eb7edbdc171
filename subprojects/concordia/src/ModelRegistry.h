#ifndef CONCORDIA_MODELREGISTRY_H
#define CONCORDIA_MODELREGISTRY_H

#include <map>
#include <memory>

#include "ModelCreator.h"
#include "ModelName.h"

namespace Zorvik {
namespace Consensus {

/// Every registered model creator by name; entries are never removed or
/// replaced.
using ModelRegistryMap = std::map<ModelName, std::unique_ptr<ModelCreator>>;

/// The process-wide registry with the built-in models in it: the first call
/// runs RegisterModels (once, under one-time static initialisation), so the
/// registry is complete even when the linker kept no object file whose static
/// initialiser would have filled it.
const ModelRegistryMap& ModelRegistry();

/// Registers the compiled chemistry models and the model forms. Each
/// registration runs once per process; later calls do nothing.
void RegisterModels();

namespace internal {

/// The registry without the built-in models guaranteed: for the
/// registrations themselves (ModelFactory::Register).
ModelRegistryMap& ModelRegistryStorage();

}  // namespace internal

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_MODELREGISTRY_H
