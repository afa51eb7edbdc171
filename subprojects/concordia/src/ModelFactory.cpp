#include "ModelFactory.h"

#include <mutex>
#include <utility>

#include "ModelRegistry.h"

namespace Zorvik {
namespace Consensus {

bool ModelFactory::Register(const ModelName& name, std::unique_ptr<ModelCreator>&& creator)
{
    // Registrations of different models may run on different threads (each
    // is guarded only by its own one-time initialisation).
    static std::mutex mutex;
    std::unique_ptr<ModelCreator> owned = std::move(creator);
    std::lock_guard<std::mutex> lock{mutex};
    return internal::ModelRegistryStorage().emplace(name, std::move(owned)).second;
}

}  // namespace Consensus
}  // namespace Zorvik
