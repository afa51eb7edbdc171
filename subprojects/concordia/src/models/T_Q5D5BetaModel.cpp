/*
 * Implements the "T/Q5-D5/beta" model from constant tables indexed by eight contexts: a template
 * base, and whether it repeats the base before it. BuildPositions turns a template into positions
 * that carry the transition rows. The model class hands out a recursor whose hooks read the
 * emission table, a simulator that runs the shared template walk, and emission log-likelihood
 * moments. Signal-to-noise ratios are drawn only for simulation and never reach a probability.
 * RegisterChemistries ties the class to its chemistry name.
 */
#include "models/T_Q5D5BetaModel.h"

#include <cmath>
#include <memory>
#include <utility>

#include "BaseCodes.h"
#include "CompiledModelRegistration.h"
#include "ModelConfig.h"
#include "Read.h"
#include "Recursor.h"
#include "models/CompiledRecursor.h"
#include "models/ContextPositions.h"
#include "models/ModelTables.h"

namespace Zorvik {
namespace Consensus {
namespace T_Q5D5Beta {
namespace {

// The simulator's signal-to-noise limits; the model itself ignores the
// ratios.
constexpr Data::SNR snrMin{4.0, 4.0, 4.0, 4.0};
// DrawSNR draws each channel uniformly between these limits and throws if a channel's minimum lies
// above its maximum, so the pair must keep min ≤ max.
constexpr Data::SNR snrMax{10.65, 10.65, 10.65, 10.65};

// By context (0..3: A, C, G, T after the same base; 4..7: after another
// base), then by MoveType value. Used as stored.
constexpr double transitions[8][4] = {
    {0.888913751, 0.021169653, 0.034937054, 0.054979542},
    {0.835822697, 0.036126801, 0.091992041, 0.036058461},
    {0.886427657, 0.022596867, 0.039619893, 0.051355584},
    {0.821252207, 0.072798639, 0.068161389, 0.037787765},
    {0.857630366, 0.072058988, 0.036435296, 0.033875351},
    {0.846000625, 0.032981179, 0.076759732, 0.044258463},
    {0.881462348, 0.042444137, 0.039293952, 0.036799562},
    {0.8790878, 0.022178294, 0.057073518, 0.041660389}};

// By move (MATCH, SAME_BASE_INSERT, OTHER_BASE_INSERT), context and read
// base. Used as stored.
constexpr double emissions[3][8][4] = {
    {{0.98041757, 0.011537479, 0.005804964, 0.002239987},
     {0.026122324, 0.972937583, 0.000367796, 0.000572296},
     {0.002544283, 0.002239375, 0.962042375, 0.033173967},
     {0.000509814, 0.001489097, 0.094228328, 0.903772761},
     {0.979840156, 0.012582917, 0.005185205, 0.002391722},
     {0.015528755, 0.984439781, 7.91e-07, 3.07e-05},
     {0.002667013, 0.002095727, 0.961571053, 0.033666207},
     {0.000506358, 0.001057035, 0.11612434, 0.882312267}},
    {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1},
     {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},
    {{0, 0.254503401, 0.574809968, 0.170686631},
     {0.399446202, 0, 0.510664061, 0.089889737},
     {0.505214805, 0.188597323, 0, 0.306187872},
     {0.361855644, 0.132870306, 0.50527405, 0},
     {0, 0.21067635, 0.615161689, 0.17416196},
     {0.357451562, 0, 0.473482915, 0.169065523},
     {0.577147745, 0.169785817, 0, 0.253066438},
     {0.446834358, 0.144605809, 0.408559833, 0}}};

/// The context of base x followed by base y (NCBI2na).
size_t Context(uint8_t x, uint8_t y) { return y + (x == y ? 0u : 4u); }

// Row is the move's value: 0 for MATCH, 1 for SAME_BASE_INSERT, 2 for OTHER_BASE_INSERT. The
// column block is Context(x, y), where y is the emitted-against base. For example, a = C and b = C
// give context 1 + 0 = 1, so a same-base insert emits C with probability 1. A = A and b = C give
// context 1 + 4 = 5.
double EmissionPr(size_t row, uint8_t r, uint8_t a, uint8_t b)
{
    return AverageOverBasePairs(
        a, b, [row, r](uint8_t x, uint8_t y) { return emissions[row][Context(x, y)][r]; });
}

class T_Q5D5Beta_Model : public ModelConfig
{
public:
    // The ratios are ignored, so every instance behaves identically.
    explicit T_Q5D5Beta_Model(const Data::SNR&) {}

    std::unique_ptr<AbstractRecursor> CreateRecursor(const Data::MappedRead& read,
                                                     double scoreDiff) const override;
    std::vector<TemplatePosition> MakeTemplatePositions(const std::string& tpl) const override;
    std::pair<Data::Read, std::vector<MoveType>> SimulateRead(
        std::minstd_rand0* engine, const std::string& tpl,
        const std::string& readName) const override;
    double EmissionLLMoment(MoveType move, const uint8_t& previous, const uint8_t& current,
                            bool secondMoment) const override;
};

/// The emission hooks of the recursor.
struct T_Q5D5BetaHooks
{
    double Match(uint8_t r, uint8_t a, uint8_t b) const { return EmissionPr(0, r, a, b); }
    double Insertion(MoveType move, uint8_t r, uint8_t a, uint8_t b) const
    {
        // The move's value selects the emission row directly, matching the table's row order.
        return EmissionPr(static_cast<size_t>(move), r, a, b);
    }
};

using T_Q5D5Beta_Recursor = CompiledRecursor<T_Q5D5BetaHooks>;

// Takes the ratio argument only to fit DrawPositions' positionsOf signature.
std::vector<TemplatePosition> PositionsForSnr(const Data::SNR&, const std::string& tpl)
{
    return BuildPositions(tpl);
}

std::unique_ptr<AbstractRecursor> T_Q5D5Beta_Model::CreateRecursor(const Data::MappedRead& read,
                                                                   double scoreDiff) const
{
    // The counter weight depends only on the constant tables, so it comes out the same for every
    // read, though it is recomputed on each call. The 8 is the number of contexts passed to
    // ComputeCounterWeight.
    const double counterWeight = ComputeCounterWeight(
        [](size_t context, MoveType move) {
            return transitions[context][static_cast<size_t>(move)];
        },
        [](size_t context, MoveType move) {
            return EmissionMoment(emissions[EmittingRow(move)][context], 4, false);
        },
        8);
    // The read's bases are encoded once here, and the recursor owns both the codes and its own
    // copy of the read.
    auto codes = EncodeReadBases(read.Seq);
    return std::make_unique<T_Q5D5Beta_Recursor>(T_Q5D5BetaHooks{}, Data::MappedRead{read},
                                                 scoreDiff, std::move(codes), counterWeight);
}

std::vector<TemplatePosition> T_Q5D5Beta_Model::MakeTemplatePositions(const std::string& tpl) const
{
    return BuildPositions(tpl);
}

std::pair<Data::Read, std::vector<MoveType>> T_Q5D5Beta_Model::SimulateRead(
    std::minstd_rand0* engine, const std::string& tpl, const std::string& readName) const
{
    return Simulate(engine, tpl, readName);
}

double T_Q5D5Beta_Model::EmissionLLMoment(MoveType move, const uint8_t& previous,
                                          const uint8_t& current, bool secondMoment) const
{
    const size_t row = EmittingRow(move);
    // Ambiguous codes are averaged over their base pairs, and each pair contributes the first or
    // second moment of its four-entry emission row.
    return AverageOverBasePairs(previous, current, [row, secondMoment](uint8_t x, uint8_t y) {
        return EmissionMoment(emissions[row][Context(x, y)], 4, secondMoment);
    });
}

}  // namespace

std::vector<TemplatePosition> BuildPositions(const std::string& tpl)
{
    // Each position takes the transition row of its own base x followed by the next base y, so a
    // repeat (x = y) uses rows 0..3.
    return BuildContextPositions(tpl,
                                 [](uint8_t x, uint8_t y) { return transitions[Context(x, y)]; });
}

double MatchEmissionPr(uint8_t r, uint8_t a, uint8_t b) { return EmissionPr(0, r, a, b); }

double InsertionEmissionPr(MoveType move, uint8_t r, uint8_t a, uint8_t b)
{
    return EmissionPr(EmittingRow(move), r, a, b);
}

SampledEmission SampleEmission(std::minstd_rand0* engine, MoveType move, const uint8_t& a,
                               const uint8_t& b)
{
    const size_t row = EmittingRow(move);
    // The four weights are the emission probabilities of A, C, G and T for this move and context,
    // and they are drawn before the pulse width and inter-pulse duration.
    return SampleBaseEmission(engine, [row, a, b](uint8_t r) { return EmissionPr(row, r, a, b); });
}

SimulatedRead Simulate(std::minstd_rand0* engine, const std::string& tpl,
                       const std::string& readName)
{
    // The ratios are drawn and then discarded by PositionsForSnr. Drawing them still advances the
    // engine by the same draws every compiled model's simulator makes before its walk.
    return SimulateWalk(engine, tpl, readName, snrMin, snrMax, PositionsForSnr, SampleEmission);
}

std::pair<Data::SNR, std::vector<TemplatePosition>> TemplatePositionsForSnr(
    std::minstd_rand0* engine, const std::string& tpl)
{
    // The ratios are drawn with the same limits and in the same order as in Simulate, so an engine
    // in the same state yields the ratios Simulate would use.
    return DrawPositions(engine, tpl, snrMin, snrMax, PositionsForSnr);
}

void RegisterChemistries()
{
    // A function-local static is constructed only on the first call, so repeated calls register
    // the model once.
    static const CompiledModelRegistration<T_Q5D5Beta_Model> registration{ModelForm::Marginal,
                                                                          {"T/Q5-D5/beta"}};
    (void)registration;
}

}  // namespace T_Q5D5Beta
}  // namespace Consensus
}  // namespace Zorvik
