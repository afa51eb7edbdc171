#ifndef CONCORDIA_POA_READINTERVAL_H
#define CONCORDIA_POA_READINTERVAL_H

#include <cstdint>
#include <string>

namespace Zorvik {
namespace Poa {
namespace detail {

/// A band of read rows that a vertex may be aligned to.
struct ReadInterval
{
    /// The bounds of the empty interval, INT_MAX / 2 and its negation.
    static constexpr std::int32_t EmptyLeft = 1073741823;
    static constexpr std::int32_t EmptyRight = -1073741823;

    /// The empty interval [inf, -inf).
    ReadInterval() = default;
    ReadInterval(std::int32_t left, std::int32_t right);

    bool IsEmpty() const;
    /// "[Left, Right)", the two empty bounds written "inf" and "-inf".
    std::string ToString() const;

    std::int32_t Left = EmptyLeft;
    std::int32_t Right = EmptyRight;
};

bool operator==(const ReadInterval& lhs, const ReadInterval& rhs);

/// The smallest Left and the largest Right of the two.
ReadInterval Union(const ReadInterval& lhs, const ReadInterval& rhs);

}  // namespace detail
}  // namespace Poa
}  // namespace Zorvik

#endif
