/*
 * Turns a pulse-width chemistry's tables into a model for one read, and drives its recursor and
 * read simulation. The constructor clamps the read's signal-to-noise ratios, then precomputes for
 * each of the sixteen contexts the four move probabilities and the emission moments. Template
 * positions, the recursor's counter weight and EmissionLLMoment all read those arrays. The
 * recursor's hooks keep only a pointer to the tables and look emissions up on each call.
 * Simulation and TemplatePositionsForSnr draw fresh ratios and build a temporary model through
 * PositionsOf.
 */
#include "models/PulseWidthModel.h"

#include <cmath>
#include <utility>

#include "BaseCodes.h"
#include "Recursor.h"
#include "models/CompiledRecursor.h"
#include "StateError.h"
#include "models/ContextPositions.h"
#include "models/ModelTables.h"

namespace Zorvik {
namespace Consensus {
namespace {

// Averages the table entry over every base pair the two NCBI4na codes allow, with 4 × x + y as the
// context; for unambiguous codes it is one lookup, e.g. row 0, outcome 9, a = C, b = G reads
// Emissions[0][6][9].
double TableEmissionPr(const PulseWidthTables& tables, size_t row, uint8_t outcome, uint8_t a,
                       uint8_t b)
{
    return AverageOverBasePairs(a, b, [&tables, row, outcome](uint8_t x, uint8_t y) {
        return tables.Emissions[row][4 * x + y][outcome];
    });
}

// Only the positions leave the call, as values, so the temporary model may end with it.
std::vector<TemplatePosition> PositionsOf(const PulseWidthTables& tables, const Data::SNR& snr,
                                          const std::string& tpl)
{
    return PulseWidthModel{tables, snr}.MakeTemplatePositions(tpl);
}

}  // namespace

double PulseWidthHooks::Match(uint8_t r, uint8_t a, uint8_t b) const
{
    return TableEmissionPr(*Tables, 0, r, a, b);
}

// The move's MoveType value is the row, so SAME_BASE_INSERT reads row 1 and OTHER_BASE_INSERT row
// 2.
double PulseWidthHooks::Insertion(MoveType move, uint8_t r, uint8_t a, uint8_t b) const
{
    return TableEmissionPr(*Tables, static_cast<size_t>(move), r, a, b);
}

PulseWidthModel::PulseWidthModel(const PulseWidthTables& tables, const Data::SNR& snr)
    : tables_{tables}, snr_{ClampSNR(snr, tables.SnrMin, tables.SnrMax)}
{
    // With SnrChannelRule::SECOND_BASE, context % 4 is the second base, so CG (6) uses channel
    // index 2.
    for (size_t context = 0; context < 16; ++context) {
        const double s = tables.Channel == SnrChannelRule::A_CHANNEL ? snr_.A : snr_[context % 4];
        double e[3];
        for (size_t row = 0; row < 3; ++row) {
            const double* c = tables.TransitionCoefficients[context][row];
            // The three weights exp(c0 + c1·s + c2·s² + c3·s³) of the SAME_BASE_INSERT,
            // OTHER_BASE_INSERT and DELETION rows; regrouping the sums can change the last bits of
            // a floating-point result.
            e[row] = std::exp(((c[1] * s + c[0]) + c[2] * (s * s)) + c[3] * ((s * s) * s));
        }
        // MATCH has weight 1, so the four probabilities sum to 1: with all three weights 1 the
        // total is 4 and each move gets 0.25.
        const double total = ((1.0 + e[0]) + e[1]) + e[2];
        transitions_[context][static_cast<size_t>(MoveType::MATCH)] = 1.0 / total;
        transitions_[context][static_cast<size_t>(MoveType::SAME_BASE_INSERT)] = e[0] / total;
        transitions_[context][static_cast<size_t>(MoveType::OTHER_BASE_INSERT)] = e[1] / total;
        transitions_[context][static_cast<size_t>(MoveType::DELETION)] = e[2] / total;
        for (size_t move = 0; move < 3; ++move) {
            // Stored per context so EmissionLLMoment and the counter weight take no logarithms
            // later.
            moments_[context][move][0] = EmissionMoment(tables.Emissions[move][context], 12, false);
            moments_[context][move][1] = EmissionMoment(tables.Emissions[move][context], 12, true);
        }
    }
}

std::unique_ptr<AbstractRecursor> PulseWidthModel::CreateRecursor(const Data::MappedRead& read,
                                                                  double scoreDiff) const
{
    // The first moments are the sums of p ln p over the positive entries.
    const double counterWeight = ComputeCounterWeight(
        [this](size_t context, MoveType move) {
            return transitions_[context][static_cast<size_t>(move)];
        },
        [this](size_t context, MoveType move) {
            return moments_[context][EmittingRow(move)][0];
        },
        16);
    // Throws StateError on a zero pulse width or a non-ACGT base before any recursor exists.
    auto codes = PulseWidth::EncodeRead(read);
    // The hooks point at the tables tables_ refers to, so those must outlive the recursor as well
    // as this model.
    return std::make_unique<PulseWidthRecursor>(PulseWidthHooks{&tables_}, Data::MappedRead{read},
                                                scoreDiff, std::move(codes), counterWeight);
}

std::vector<TemplatePosition> PulseWidthModel::MakeTemplatePositions(const std::string& tpl) const
{
    return BuildContextPositions(tpl, [this](uint8_t x, uint8_t y) { return Transitions(4 * x + y); });
}

std::pair<Data::Read, std::vector<MoveType>> PulseWidthModel::SimulateRead(
    std::minstd_rand0* engine, const std::string& tpl, const std::string& readName) const
{
    // This model's ratios are not used; Simulate draws its own within the chemistry's limits.
    return PulseWidth::Simulate(tables_, engine, tpl, readName);
}

double PulseWidthModel::EmissionLLMoment(MoveType move, const uint8_t& previous,
                                         const uint8_t& current, bool secondMoment) const
{
    const size_t row = EmittingRow(move);
    const size_t moment = secondMoment ? 1 : 0;
    // EmittingRow has already thrown for DELETION; the moment is averaged over the base pairs the
    // codes allow.
    return AverageOverBasePairs(previous, current, [this, row, moment](uint8_t x, uint8_t y) {
        return moments_[4 * x + y][row][moment];
    });
}

namespace PulseWidth {

std::vector<uint8_t> EncodeRead(const Data::Read& read)
{
    std::vector<uint8_t> codes;
    codes.reserve(read.Seq.size());
    for (size_t i = 0; i < read.Seq.size(); ++i) {
        // PW is indexed by the positions of Seq, so it needs an entry for every base.
        const uint8_t width = read.PW[i];
        if (width == 0)
            throw Exception::StateError{EvaluatorState::INVALID_PULSE_WIDTH,
                                        "invalid PulseWidth in read!"};
        const uint8_t base = ReadBaseToNCBI2na(read.Seq[i]);
        if (base > 3)
            throw Exception::StateError{EvaluatorState::INVALID_BASE, "invalid base in read!"};
        // The width class fills bits 2 and 3: width 1 gives 0, 2 gives 4, 3 or more gives 8; e.g.
        // G (2) with width 5 gives 10.
        const uint8_t outcome = base | (width == 1 ? 0 : width == 2 ? 4 : 8);
        if (outcome > 11)
            throw Exception::StateError{EvaluatorState::NON_FINITE_LL, "read encoding error!"};
        codes.push_back(outcome);
    }
    return codes;
}

double EmissionPr(const PulseWidthTables& tables, MoveType move, uint8_t outcome, uint8_t first,
                  uint8_t second)
{
    return TableEmissionPr(tables, EmittingRow(move), outcome, first, second);
}

SampledEmission SampleEmission(const PulseWidthTables& tables, std::minstd_rand0* engine,
                               MoveType move, const uint8_t& a, const uint8_t& b)
{
    const size_t row = EmittingRow(move);
    return SampleOutcomeEmission(engine, [&tables, row, a, b](uint8_t outcome) {
        return TableEmissionPr(tables, row, outcome, a, b);
    });
}

SimulatedRead Simulate(const PulseWidthTables& tables, std::minstd_rand0* engine,
                       const std::string& tpl, const std::string& readName)
{
    return SimulateWalk(
        engine, tpl, readName, tables.SnrMin, tables.SnrMax,
        [&tables](const Data::SNR& snr, const std::string& bases) {
            return PositionsOf(tables, snr, bases);
        },
        [&tables](std::minstd_rand0* e, MoveType move, const uint8_t& a, const uint8_t& b) {
            return SampleEmission(tables, e, move, a, b);
        });
}

std::pair<Data::SNR, std::vector<TemplatePosition>> TemplatePositionsForSnr(
    const PulseWidthTables& tables, std::minstd_rand0* engine, const std::string& tpl)
{
    // Same limits and position builder as Simulate above.
    return DrawPositions(engine, tpl, tables.SnrMin, tables.SnrMax,
                         [&tables](const Data::SNR& snr, const std::string& bases) {
                             return PositionsOf(tables, snr, bases);
                         });
}

}  // namespace PulseWidth
}  // namespace Consensus
}  // namespace Zorvik
