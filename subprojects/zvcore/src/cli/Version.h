#ifndef ZVCORE_CLI_VERSION_H
#define ZVCORE_CLI_VERSION_H

namespace Zorvik {
namespace CLI {

/// The core library's own version, written into every tool contract.
constexpr int CoreLibraryVersionMajor = 0;
constexpr int CoreLibraryVersionMinor = 4;
constexpr int CoreLibraryVersionPatch = 2;

inline const char* CoreLibraryVersion() { return "0.4.2"; }

}  // namespace CLI
}  // namespace Zorvik

#endif  // ZVCORE_CLI_VERSION_H
