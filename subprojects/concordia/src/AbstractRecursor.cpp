/*
 * Keeps the state shared by every recursor: the mapped read and the band ratio computed from the
 * score difference.
 */
#include "AbstractRecursor.h"

#include <cmath>
#include <utility>

namespace Zorvik {
namespace Consensus {

// A score difference of 0 gives a band ratio of 1.
AbstractRecursor::AbstractRecursor(Data::MappedRead&& mappedRead, double scoreDiff)
    : read{std::move(mappedRead)}, bandRatio{std::exp(scoreDiff)}
{
}

AbstractRecursor::~AbstractRecursor() = default;

}  // namespace Consensus
}  // namespace Zorvik
