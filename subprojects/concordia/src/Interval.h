#ifndef CONCORDIA_INTERVAL_H
#define CONCORDIA_INTERVAL_H

#include <cstddef>
#include <iosfwd>
#include <string>

namespace Zorvik {
namespace Data {

/// The half-open range [Left, Right) of positions.
class Interval
{
public:
    Interval(size_t left, size_t right);

    size_t Left() const { return left_; }
    size_t Right() const { return right_; }

    /// Whether the two overlap or touch ([2, 5) and [5, 9) touch).
    bool Overlaps(const Interval& other) const;

    /// [min of the lefts, max of the rights) of two intervals that overlap or
    /// touch; otherwise std::invalid_argument "interval to merge does not
    /// overlap!".
    Interval Union(const Interval& other) const;

    bool operator==(const Interval& other) const;

    /// "[Left, Right)", as the output operator writes it.
    std::string ToString() const;

private:
    size_t left_;
    size_t right_;
};

/// Writes "[", Left, ", ", Right, ")" with the numbers in decimal.
std::ostream& operator<<(std::ostream& out, const Interval& interval);

/// Reads the text form back. The three separators are read but not checked,
/// so "(3;17]" reads as [3, 17). When a number fails the stream is left
/// failed and the interval unchanged.
std::istream& operator>>(std::istream& in, Interval& interval);

}  // namespace Data
}  // namespace Zorvik

#endif  // CONCORDIA_INTERVAL_H
