/*
 * Compares, orders and prints reference windows, and checks whether a list of windows follows on
 * without breaks. AreContiguous walks neighbouring pairs in the list's own order, so callers sort
 * first when order is not given.
 */
#include "window/ReferenceWindow.h"

namespace Zorvik {
namespace Consensus {

bool AreContiguous(const std::vector<ReferenceWindow>& windows)
{
    if (windows.size() < 2) return true;
    std::string previousName = windows.front().Name;
    uint64_t previousEnd = windows.front().End();
    for (size_t i = 1; i < windows.size(); ++i) {
        const ReferenceWindow& window = windows[i];
        // An empty previous name or a previous end of 0 waives the check, so [0, 0) followed by
        // [50, 100) counts as contiguous.
        if (!previousName.empty() && previousName != window.Name) return false;
        if (previousEnd != 0 && previousEnd != window.Start()) return false;
        previousName = window.Name;
        previousEnd = window.End();
    }
    return true;
}

bool AreContiguous(const ReferenceWindow& first, const ReferenceWindow& second)
{
    return AreContiguous(std::vector<ReferenceWindow>{first, second});
}

bool Overlaps(const ReferenceWindow& a, const ReferenceWindow& b)
{
    // Windows on different sequences never overlap, whatever their ranges.
    return a.Name == b.Name && a.Interval.Overlaps(b.Interval);
}

bool operator==(const ReferenceWindow& lhs, const ReferenceWindow& rhs)
{
    return lhs.Name == rhs.Name && lhs.Start() == rhs.Start() && lhs.End() == rhs.End();
}

bool operator!=(const ReferenceWindow& lhs, const ReferenceWindow& rhs) { return !(lhs == rhs); }

bool operator<(const ReferenceWindow& lhs, const ReferenceWindow& rhs)
{
    // Names compare as strings, so "chr10" sorts before "chr2".
    if (lhs.Name != rhs.Name) return lhs.Name < rhs.Name;
    if (lhs.Start() != rhs.Start()) return lhs.Start() < rhs.Start();
    return lhs.End() < rhs.End();
}

std::ostream& operator<<(std::ostream& out, const ReferenceWindow& window)
{
    return out << window.Name << ' ' << window.Interval;
}

}  // namespace Consensus
}  // namespace Zorvik
