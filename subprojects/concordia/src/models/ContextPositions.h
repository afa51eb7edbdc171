#ifndef CONCORDIA_MODELS_CONTEXTPOSITIONS_H
#define CONCORDIA_MODELS_CONTEXTPOSITIONS_H

// Template positions of the compiled models, whose move probabilities out of
// a position depend on its base and the next one.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "BaseCodes.h"
#include "TemplatePosition.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace Consensus {

/// The positions of tpl. transitionsOf(x, y) gives, for a base x followed
/// by a base y (NCBI2na), the four move probabilities in MoveType order;
/// a position whose base or next base is ambiguous takes their mean over the
/// bases the codes allow. The last position matches with probability 1.
/// A letter without an NCBI4na code throws std::invalid_argument naming the
/// letter, its signed value and its index.
template <typename TransitionsOf>
std::vector<TemplatePosition> BuildContextPositions(const std::string& tpl,
                                                    TransitionsOf&& transitionsOf)
{
    std::vector<TemplatePosition> positions;
    if (tpl.empty()) return positions;
    positions.reserve(tpl.size());
    auto invalid = [&tpl](size_t i) {
        return std::invalid_argument(
            "invalid character ('" + Utility::BoundedText(std::string(1, tpl[i])) +
            "', ordinal " +
            std::to_string(static_cast<int>(static_cast<int8_t>(tpl[i]))) +
            ") in template at position " + std::to_string(i) + "!");
    };
    if (ASCIIToNCBI4na(tpl[0], false) == 0) throw invalid(0);
    for (size_t i = 1; i < tpl.size(); ++i) {
        const uint8_t next = ASCIIToNCBI4na(tpl[i], false);
        if (next == 0) throw invalid(i);
        const uint8_t code = ASCIIToNCBI4na(tpl[i - 1]);
        auto mean = [&transitionsOf, code, next](MoveType move) {
            return AverageOverBasePairs(code, next, [&transitionsOf, move](uint8_t x, uint8_t y) {
                return transitionsOf(x, y)[static_cast<size_t>(move)];
            });
        };
        positions.push_back(TemplatePosition{tpl[i - 1], code, mean(MoveType::MATCH),
                                             mean(MoveType::SAME_BASE_INSERT),
                                             mean(MoveType::OTHER_BASE_INSERT),
                                             mean(MoveType::DELETION)});
    }
    const char last = tpl.back();
    positions.push_back(TemplatePosition{last, ASCIIToNCBI4na(last), 1.0, 0.0, 0.0, 0.0});
    return positions;
}

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_MODELS_CONTEXTPOSITIONS_H
