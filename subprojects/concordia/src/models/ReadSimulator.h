#ifndef CONCORDIA_MODELS_READSIMULATOR_H
#define CONCORDIA_MODELS_READSIMULATOR_H

// The read simulator that every compiled model offers: draw signal-to-noise
// ratios, build the model from them, walk the template with moves drawn from
// its positions' transition probabilities and emit read bases with pulse
// widths and inter-pulse durations drawn from the model's emissions.
//
// All randomness comes from the caller's engine, so an engine in the same
// state gives the same read and moves. The draws use the standard
// distributions over that engine in a fixed order: two engine values per
// signal-to-noise channel, then per step after the first two for the move,
// and per emission two for the outcome, then (bases-only models) the pulse
// width and finally the inter-pulse duration.

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Read.h"
#include "SNR.h"
#include "TemplatePosition.h"

namespace Zorvik {
namespace Consensus {

/// One emission of the walk.
struct SampledEmission
{
    char Base;
    uint8_t PulseWidth;
    uint8_t Ipd;
};

/// A simulated read and the moves of its walk, one per step, deletions
/// included.
using SimulatedRead = std::pair<Data::Read, std::vector<MoveType>>;

/// Signal-to-noise ratios drawn channel by channel (A, C, G, T), each as
/// u × (hi − lo) + lo with u uniform in [0, 1). std::invalid_argument naming
/// the channel, before anything is drawn, when a channel's lo is above its
/// hi.
Data::SNR DrawSNR(std::minstd_rand0* engine, const Data::SNR& lo, const Data::SNR& hi);

namespace internal {
SampledEmission SampleBaseEmission(std::minstd_rand0* engine, const double (&weights)[4]);
SampledEmission SampleOutcomeEmission(std::minstd_rand0* engine, const double (&weights)[12]);
}  // namespace internal

/// A bases-only emission: the base from the weights weightOf(r) of A, C, G,
/// T (r = 0..3), then a pulse width uniform in 1..3 and an inter-pulse
/// duration uniform in 1..5.
template <typename WeightOf>
SampledEmission SampleBaseEmission(std::minstd_rand0* engine, WeightOf&& weightOf)
{
    double weights[4];
    for (uint8_t r = 0; r < 4; ++r)
        weights[r] = weightOf(r);
    return internal::SampleBaseEmission(engine, weights);
}

/// A pulse-width emission: one of the twelve read outcomes o = base + 4 ×
/// (pulse-width class − 1), drawn from the weights weightOf(o), gives the
/// base and the pulse width, then the inter-pulse duration is uniform in
/// 1..5.
template <typename WeightOf>
SampledEmission SampleOutcomeEmission(std::minstd_rand0* engine, WeightOf&& weightOf)
{
    double weights[12];
    for (uint8_t o = 0; o < 12; ++o)
        weights[o] = weightOf(o);
    return internal::SampleOutcomeEmission(engine, weights);
}

/// The read emitted along the positions. The first position is matched
/// without a draw; after it each step draws MATCH, SAME_BASE_INSERT,
/// OTHER_BASE_INSERT or DELETION from the probabilities of the position just
/// passed, and an emitting move calls sample(engine, move, a, b) with a the
/// code of that position (A before the first) and b the code of the next:
/// the contexts of the recursion. The walk ends once the last position has been
/// matched or deleted, so it never inserts after it.
template <typename Sample>
SimulatedRead WalkTemplate(std::minstd_rand0* engine, const std::vector<TemplatePosition>& positions,
                           const Data::SNR& snr, const std::string& readName, Sample&& sample)
{
    std::string bases;
    std::vector<uint8_t> ipds;
    std::vector<uint8_t> pulseWidths;
    std::vector<MoveType> moves;
    size_t i = 0;
    while (i < positions.size()) {
        MoveType move = MoveType::MATCH;
        const uint8_t first = i == 0 ? uint8_t{1} : positions[i - 1].BaseCode;
        if (i > 0) {
            const TemplatePosition& passed = positions[i - 1];
            std::discrete_distribution<int> draw{passed.Match, passed.SameBaseInsert,
                                                 passed.OtherBaseInsert, passed.Deletion};
            move = static_cast<MoveType>(draw(*engine));
        }
        moves.push_back(move);
        if (move != MoveType::DELETION) {
            const SampledEmission e = sample(engine, move, first, positions[i].BaseCode);
            bases.push_back(e.Base);
            pulseWidths.push_back(e.PulseWidth);
            ipds.push_back(e.Ipd);
        }
        if (move == MoveType::MATCH || move == MoveType::DELETION) ++i;
    }
    return SimulatedRead{Data::Read{readName, bases, ipds, pulseWidths, snr, "simulate"},
                         std::move(moves)};
}

/// Signal-to-noise ratios drawn within [lo, hi] and the positions of tpl
/// under the model built from them, positionsOf(snr, tpl).
template <typename PositionsOf>
std::pair<Data::SNR, std::vector<TemplatePosition>> DrawPositions(std::minstd_rand0* engine,
                                                                 const std::string& tpl,
                                                                 const Data::SNR& lo,
                                                                 const Data::SNR& hi,
                                                                 PositionsOf&& positionsOf)
{
    const Data::SNR snr = DrawSNR(engine, lo, hi);
    return {snr, positionsOf(snr, tpl)};
}

/// A model's simulator: refuses an empty template, draws the ratios and the
/// positions (DrawPositions) and walks them (WalkTemplate).
template <typename PositionsOf, typename Sample>
SimulatedRead SimulateWalk(std::minstd_rand0* engine, const std::string& tpl,
                           const std::string& readName, const Data::SNR& lo, const Data::SNR& hi,
                           PositionsOf&& positionsOf, Sample&& sample)
{
    if (tpl.empty()) throw std::invalid_argument("Cannot pass empty template to the Simulator!");
    const auto drawn = DrawPositions(engine, tpl, lo, hi, positionsOf);
    return WalkTemplate(engine, drawn.second, drawn.first, readName, sample);
}

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_MODELS_READSIMULATOR_H
