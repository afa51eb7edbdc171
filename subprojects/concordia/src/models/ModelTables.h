#ifndef CONCORDIA_MODELS_MODELTABLES_H
#define CONCORDIA_MODELS_MODELTABLES_H

// Helpers for the emission tables of the compiled models.

#include <cmath>
#include <cstddef>
#include <limits>
#include <stdexcept>

#include "TemplatePosition.h"

namespace Zorvik {
namespace Consensus {

/// The emission-table row of an emitting move (MATCH 0, SAME_BASE_INSERT 1,
/// OTHER_BASE_INSERT 2); DELETION emits nothing and throws
/// std::invalid_argument "invalid move!".
inline size_t EmittingRow(MoveType move)
{
    switch (move) {
        case MoveType::MATCH:
        case MoveType::SAME_BASE_INSERT:
        case MoveType::OTHER_BASE_INSERT:
            return static_cast<size_t>(move);
        default:
            throw std::invalid_argument("invalid move!");
    }
}

/// The first (sum of p ln p) or second (sum of p (ln p)^2) moment of the
/// log-probability of an emission row, over its entries in order. An entry
/// whose logarithm is not finite (a zero) adds nothing, so a row's moments
/// are those of its positive entries.
inline double EmissionMoment(const double* row, size_t size, bool second)
{
    double sum = 0.0;
    for (size_t i = 0; i < size; ++i) {
        const double lp = std::log(row[i]);
        if (!(std::abs(lp) <= std::numeric_limits<double>::max())) continue;
        sum += second ? (lp * lp) * row[i] : row[i] * lp;
    }
    return sum;
}

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_MODELS_MODELTABLES_H
