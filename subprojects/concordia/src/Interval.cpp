#include "Interval.h"

#include <algorithm>
#include <stdexcept>

namespace Zorvik {
namespace Data {

Interval::Interval(size_t left, size_t right) : left_{left}, right_{right} {}

bool Interval::Overlaps(const Interval& other) const
{
    return left_ <= other.right_ && other.left_ <= right_;
}

Interval Interval::Union(const Interval& other) const
{
    if (!Overlaps(other)) throw std::invalid_argument("interval to merge does not overlap!");
    return Interval{std::min(left_, other.left_), std::max(right_, other.right_)};
}

bool Interval::operator==(const Interval& other) const
{
    return left_ == other.left_ && right_ == other.right_;
}

}  // namespace Data
}  // namespace Zorvik
