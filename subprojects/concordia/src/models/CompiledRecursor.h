#ifndef CONCORDIA_MODELS_COMPILEDRECURSOR_H
#define CONCORDIA_MODELS_COMPILEDRECURSOR_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "Read.h"
#include "Recursor.h"
#include "TemplatePosition.h"

namespace Zorvik {
namespace Consensus {

/// The recursor of a compiled model. Hooks supplies the model's emission
/// probabilities,
///
///   double Match(uint8_t readCode, uint8_t first, uint8_t second) const;
///   double Insertion(MoveType move, uint8_t readCode, uint8_t first,
///                    uint8_t second) const;
///
/// and the recursor keeps −ln of the counter weight for the correction.
template <typename Hooks>
class CompiledRecursor : public Recursor<CompiledRecursor<Hooks>>
{
public:
    CompiledRecursor(Hooks hooks, Data::MappedRead&& read, double scoreDiff,
                     std::vector<uint8_t>&& codes, double weight)
        : Recursor<CompiledRecursor<Hooks>>{std::move(read), scoreDiff, std::move(codes), weight}
        , hooks_{hooks}
        , negLogCounterWeight_{-std::log(weight)}
    {
    }

    double MatchEmissionPr(uint8_t r, uint8_t a, uint8_t b) const { return hooks_.Match(r, a, b); }

    double InsertionEmissionPr(MoveType move, uint8_t r, uint8_t a, uint8_t b) const
    {
        return hooks_.Insertion(move, r, a, b);
    }

    double CounterWeightCorrection(size_t n) const override
    {
        return static_cast<double>(n) * negLogCounterWeight_;
    }

private:
    Hooks hooks_;
    double negLogCounterWeight_;
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_MODELS_COMPILEDRECURSOR_H
