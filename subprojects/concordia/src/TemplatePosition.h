#ifndef CONCORDIA_TEMPLATEPOSITION_H
#define CONCORDIA_TEMPLATEPOSITION_H

#include <cstdint>

namespace Zorvik {
namespace Consensus {

/// The moves of the recursion out of a template position.
enum struct MoveType : uint8_t
{
    MATCH = 0,
    SAME_BASE_INSERT = 1,
    OTHER_BASE_INSERT = 2,
    DELETION = 3
};

/// One template base with the probabilities of the four moves that leave
/// it; they depend on the base and the next one and sum to 1. The last
/// position of a template has Match 1 and the others 0.
struct TemplatePosition
{
    char Base;
    uint8_t BaseCode;
    double Match;
    double SameBaseInsert;
    double OtherBaseInsert;
    double Deletion;
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_TEMPLATEPOSITION_H
