#ifndef CONCORDIA_MODELS_PULSEWIDTHMODEL_H
#define CONCORDIA_MODELS_PULSEWIDTHMODEL_H

// The pulse-width models (T/Q5-D5.1, T/Q5-D5.2, T/Q6-D6/5.0): one
// implementation parameterised by a chemistry's tables.
//
// A read base is encoded together with the class of its pulse width (1, 2,
// 3 and more) into one of twelve read outcomes, base + 4 × (class − 1).
// Template bases are read in sixteen dinucleotide contexts, 4 × first +
// second. The transition probabilities of a context are exponentials of
// cubics in a signal-to-noise ratio, normalised with the match weight 1;
// emissions come from one table of 3 moves × 16 contexts × 12 outcomes for
// matches and both kinds of insertion alike.

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ModelConfig.h"
#include "Read.h"
#include "SNR.h"
#include "TemplatePosition.h"
#include "models/CompiledRecursor.h"
#include "models/PulseWidthTables.h"
#include "models/ReadSimulator.h"

namespace Zorvik {
namespace Consensus {

/// The model of one read: the tables of its chemistry and what its
/// signal-to-noise ratios make of them. The tables must outlive the model.
class PulseWidthModel : public ModelConfig
{
public:
    PulseWidthModel(const PulseWidthTables& tables, const Data::SNR& snr);

    std::unique_ptr<AbstractRecursor> CreateRecursor(const Data::MappedRead& read,
                                                     double scoreDiff) const override;
    std::vector<TemplatePosition> MakeTemplatePositions(const std::string& tpl) const override;
    std::pair<Data::Read, std::vector<MoveType>> SimulateRead(
        std::minstd_rand0* engine, const std::string& tpl,
        const std::string& readName) const override;
    /// The stored moment of the context (averaged over the bases of
    /// ambiguous codes); DELETION throws std::invalid_argument.
    double EmissionLLMoment(MoveType move, const uint8_t& previous, const uint8_t& current,
                            bool secondMoment) const override;

    /// The chemistry's tables.
    const PulseWidthTables& Tables() const { return tables_; }
    /// The clamped ratios.
    const Data::SNR& SignalToNoise() const { return snr_; }
    /// The four move probabilities of a context, in MoveType order.
    const double* Transitions(size_t context) const { return transitions_[context]; }

private:
    const PulseWidthTables& tables_;
    Data::SNR snr_;
    double transitions_[16][4];
    /// By context, move (MATCH, SAME_BASE_INSERT, OTHER_BASE_INSERT), first
    /// or second moment.
    double moments_[16][3][2];
};

/// The emission hooks of every pulse-width chemistry's recursor: lookups in
/// its tables.
struct PulseWidthHooks
{
    const PulseWidthTables* Tables;

    double Match(uint8_t r, uint8_t a, uint8_t b) const;
    double Insertion(MoveType move, uint8_t r, uint8_t a, uint8_t b) const;
};

/// The recursor of every pulse-width chemistry; each chemistry's file names
/// it for its own models.
using PulseWidthRecursor = CompiledRecursor<PulseWidthHooks>;

/// The model of the chemistry whose tables are T, built from the ratios
/// alone as its creator builds it.
template <const PulseWidthTables& T>
class CompiledPulseWidthModel : public PulseWidthModel
{
public:
    explicit CompiledPulseWidthModel(const Data::SNR& snr) : PulseWidthModel{T, snr} {}
};

namespace PulseWidth {

/// The read outcomes of a read's bases and pulse widths. A pulse width of 0
/// throws StateError INVALID_PULSE_WIDTH "invalid PulseWidth in read!", a
/// base other than A, C, G, T (either case) StateError INVALID_BASE
/// "invalid base in read!", checked in this order base by base.
std::vector<uint8_t> EncodeRead(const Data::Read& read);

/// The emission probability of a read outcome by a move in the context of
/// two template codes (NCBI4na; ambiguous codes average over their bases).
/// DELETION throws std::invalid_argument.
double EmissionPr(const PulseWidthTables& tables, MoveType move, uint8_t outcome, uint8_t first,
                  uint8_t second);

/// One emission of an emitting move in the context (a, b): an outcome drawn
/// from the twelve emission probabilities, then the inter-pulse duration.
SampledEmission SampleEmission(const PulseWidthTables& tables, std::minstd_rand0* engine,
                               MoveType move, const uint8_t& a, const uint8_t& b);

/// A read simulated from tpl with the moves of its walk; the ratios are
/// drawn within the chemistry's limits. An empty template throws
/// std::invalid_argument.
SimulatedRead Simulate(const PulseWidthTables& tables, std::minstd_rand0* engine,
                       const std::string& tpl, const std::string& readName);

/// Ratios drawn as the simulator draws them and the positions of tpl under
/// the model built from them.
std::pair<Data::SNR, std::vector<TemplatePosition>> TemplatePositionsForSnr(
    const PulseWidthTables& tables, std::minstd_rand0* engine, const std::string& tpl);

}  // namespace PulseWidth
}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_MODELS_PULSEWIDTHMODEL_H
