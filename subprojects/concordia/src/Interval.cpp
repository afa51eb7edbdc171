/*
 * Implements the half-open Interval: an overlap test that also accepts touching ends, a union that
 * refuses separated intervals, equality, and a text form. ToString goes through the output
 * operator, so both always print the same "[Left, Right)" text, which the input operator reads
 * back.
 */
#include "Interval.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace Zorvik {
namespace Data {

Interval::Interval(size_t left, size_t right) : left_{left}, right_{right} {}

bool Interval::Overlaps(const Interval& other) const
{
    // Separated intervals fail one side: [2, 5) and [6, 9) give 6 <= 5, which is false.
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

std::string Interval::ToString() const
{
    std::ostringstream text;
    text << *this;
    return text.str();
}

std::ostream& operator<<(std::ostream& out, const Interval& interval)
{
    return out << '[' << interval.Left() << ", " << interval.Right() << ')';
}

std::istream& operator>>(std::istream& in, Interval& interval)
{
    char separator = 0;
    size_t left = 0;
    size_t right = 0;
    in >> std::ws;
    in.get(separator);
    in >> left;
    in.get(separator);
    in >> std::ws >> right;
    in.get(separator);
    // The closing separator is read with get, so input that ends right after the second number
    // fails the stream and the interval keeps its old value.
    if (in) interval = Interval{left, right};
    return in;
}

}  // namespace Data
}  // namespace Zorvik
