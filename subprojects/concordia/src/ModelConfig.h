#ifndef CONCORDIA_MODELCONFIG_H
#define CONCORDIA_MODELCONFIG_H

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Read.h"
#include "TemplatePosition.h"

namespace Zorvik {
namespace Consensus {

class AbstractRecursor;

/// The model of one chemistry for one read's signal-to-noise ratios.
/// Immutable once built; owned by the template that uses it.
class ModelConfig
{
public:
    virtual ~ModelConfig() = default;

    /// A recursor over `read` with this model's probabilities; throws
    /// StateError for a read the model cannot encode.
    virtual std::unique_ptr<AbstractRecursor> CreateRecursor(const Data::MappedRead& read,
                                                             double scoreDiff) const = 0;

    /// One position per character of `tpl`: the probabilities of site i from
    /// the context (tpl[i], tpl[i + 1]), the last one the last site.
    virtual std::vector<TemplatePosition> MakeTemplatePositions(const std::string& tpl) const = 0;

    /// A simulated read of `tpl` with the moves of its walk.
    virtual std::pair<Data::Read, std::vector<MoveType>> SimulateRead(
        std::minstd_rand0* engine, const std::string& tpl, const std::string& readName) const = 0;

    /// First (sum of p ln p) or second (sum of p (ln p)^2) moment of the
    /// emission distribution of an emitting move in the context (previous,
    /// current).
    virtual double EmissionLLMoment(MoveType move, const uint8_t& previous, const uint8_t& current,
                                    bool secondMoment) const = 0;
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_MODELCONFIG_H
