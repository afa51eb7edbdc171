#ifndef ZVCORE_UTILITY_STANDARDSTREAMS_H
#define ZVCORE_UTILITY_STANDARDSTREAMS_H

namespace Zorvik {
namespace Utility {

/// Gives each standard descriptor (input, output, error) that is closed to
/// the null device. A process started with a closed standard stream would
/// otherwise hand that number to the next file or pipe it opens, and
/// whatever it means to print would land there: in an output, or in the
/// pipe that carries signals to their watcher. Call it first thing in main,
/// before anything opens a descriptor. False when the null device cannot be
/// opened; every closed standard descriptor is then still closed.
bool OpenClosedStandardStreams() noexcept;

}  // namespace Utility
}  // namespace Zorvik

#endif  // ZVCORE_UTILITY_STANDARDSTREAMS_H
