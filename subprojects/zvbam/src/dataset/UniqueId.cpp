#include "dataset/UniqueId.h"

#include <mutex>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace Zorvik {
namespace BAM {
namespace internal {

std::string NewUniqueId()
{
    // One generator per process, over the system's random source. The lock
    // keeps a stray call from a worker thread from racing the main thread.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock{mutex};
    static boost::uuids::random_generator generator;
    return boost::uuids::to_string(generator());
}

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
