#ifndef TAVRIN3_SETTINGSVALUES_H
#define TAVRIN3_SETTINGSVALUES_H

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace Zorvik {
namespace Utility {

/// An integer option value that a settings field keeps in 32 bits; a value
/// that does not fit is a usage error (std::runtime_error naming the option),
/// never a silently wrapped number.
int32_t Int32Option(const nlohmann::json& value, const std::string& optionName);

}  // namespace Utility
}  // namespace Zorvik

#endif  // TAVRIN3_SETTINGSVALUES_H
