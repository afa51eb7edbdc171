#ifndef CONCORDIA_WINDOW_REFERENCEWINDOW_H
#define CONCORDIA_WINDOW_REFERENCEWINDOW_H

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "Interval.h"

namespace Zorvik {
namespace Consensus {

/// One window of a reference sequence: the sequence's name and the
/// half-open range [start, end) of its positions.
struct ReferenceWindow
{
    std::string Name;
    Data::Interval Interval{0, 0};

    uint64_t Start() const { return Interval.Left(); }
    uint64_t End() const { return Interval.Right(); }
};

/// Whether each window ends where the next one starts on the same sequence.
/// A window with an empty name accepts any following name, and a window
/// ending at 0 any following start; lists of fewer than two windows are
/// contiguous.
bool AreContiguous(const std::vector<ReferenceWindow>& windows);
bool AreContiguous(const ReferenceWindow& first, const ReferenceWindow& second);

/// Same sequence, and the ranges overlap or touch.
bool Overlaps(const ReferenceWindow& a, const ReferenceWindow& b);

bool operator==(const ReferenceWindow& lhs, const ReferenceWindow& rhs);
bool operator!=(const ReferenceWindow& lhs, const ReferenceWindow& rhs);
/// By name, then start, then end.
bool operator<(const ReferenceWindow& lhs, const ReferenceWindow& rhs);
/// "chr1 [0, 500)"
std::ostream& operator<<(std::ostream& out, const ReferenceWindow& window);

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_WINDOW_REFERENCEWINDOW_H
