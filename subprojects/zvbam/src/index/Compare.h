#ifndef ZVBAM_INDEX_COMPARE_H
#define ZVBAM_INDEX_COMPARE_H

#include <cstdint>
#include <string>

namespace Zorvik {
namespace BAM {

// The comparison kinds a record filter carries. The values are fixed: filters
// store and test them by value, and dataset XML names them by operator text.
struct Compare
{
    enum Type : int32_t
    {
        EQUAL = 0,
        NOT_EQUAL = 1,
        LESS_THAN = 2,
        LESS_THAN_EQUAL = 3,
        GREATER_THAN = 4,
        GREATER_THAN_EQUAL = 5,
        CONTAINS = 6,
        NOT_CONTAINS = 7
    };

    // Operator text ("==", "lt", "&gt;=" ...) to kind; throws std::runtime_error
    // "<text> is not a valid comparison operator." for any other text.
    static Type TypeFromOperator(const std::string& opString);

    // "Compare::EQUAL" ...; throws "invalid comparison type encountered".
    static std::string TypeToName(Type type);

    // Symbolic ("==") or alphabetic ("eq") operator of a kind.
    static std::string TypeToOperator(Type type, bool asAlpha = false);
};

namespace internal {

struct CompareKindEntry
{
    std::string name;
    std::string symbolicOperator;
    std::string alphabeticOperator;
};

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik

#endif
