/*
 * Gives a band of read rows its emptiness test, text form, equality and union. Emptiness looks
 * only at Right. Union takes the smaller Left and larger Right, so the empty default returns the
 * other operand unchanged, e.g. the empty band with [3, 9) gives [3, 9).
 */
#include "poa/ReadInterval.h"

#include <algorithm>

namespace Zorvik {
namespace Poa {
namespace detail {
namespace {

std::string BoundText(const std::int32_t value)
{
    if (value == ReadInterval::EmptyLeft) return "inf";
    if (value == ReadInterval::EmptyRight) return "-inf";
    return std::to_string(value);
}

}  // namespace

ReadInterval::ReadInterval(const std::int32_t left, const std::int32_t right)
    : Left{left}, Right{right}
{}

bool ReadInterval::IsEmpty() const { return Right == EmptyRight; }

std::string ReadInterval::ToString() const
{
    return "[" + BoundText(Left) + ", " + BoundText(Right) + ")";
}

bool operator==(const ReadInterval& lhs, const ReadInterval& rhs)
{
    return lhs.Left == rhs.Left && lhs.Right == rhs.Right;
}

ReadInterval Union(const ReadInterval& lhs, const ReadInterval& rhs)
{
    return ReadInterval{std::min(lhs.Left, rhs.Left), std::max(lhs.Right, rhs.Right)};
}

}  // namespace detail
}  // namespace Poa
}  // namespace Zorvik
