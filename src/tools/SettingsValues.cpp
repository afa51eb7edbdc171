/*
 * Converts a JSON option number to int32_t, throwing std::runtime_error with the option's name and
 * dumped value when it does not fit.
 */
#include "SettingsValues.h"

#include <limits>
#include <stdexcept>

namespace Zorvik {
namespace Utility {

int32_t Int32Option(const nlohmann::json& value, const std::string& optionName)
{
    // Unsigned values are range-checked as uint64_t, so a value above INT64_MAX cannot be misread
    // by the signed path below.
    if (value.is_number_unsigned()) {
        if (value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            throw std::runtime_error{"value " + value.dump() + " of " + optionName +
                                     " is out of range"};
        return static_cast<int32_t>(value.get<uint64_t>());
    }
    const int64_t number = value.get<int64_t>();
    // For example, -3000000000 or 2147483648 throws, while -2147483648 passes.
    if (number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max())
        throw std::runtime_error{"value " + value.dump() + " of " + optionName +
                                 " is out of range"};
    return static_cast<int32_t>(number);
}

}  // namespace Utility
}  // namespace Zorvik
