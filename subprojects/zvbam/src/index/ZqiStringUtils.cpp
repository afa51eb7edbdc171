/*
 * Splits text with std::getline on the delimiter: 'a,,b,' on ',' gives 'a', '' and 'b'.
 */
#include "index/ZqiStringUtils.h"

#include <sstream>

namespace Zorvik {
namespace BAM {
namespace internal {

std::vector<std::string> SplitOnDelimiter(const std::string& text, const char delimiter)
{
    std::vector<std::string> fields;
    std::istringstream stream{text};
    std::string field;
    while (std::getline(stream, field, delimiter)) fields.push_back(field);
    return fields;
}

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
