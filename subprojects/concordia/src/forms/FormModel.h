#ifndef CONCORDIA_FORMS_FORMMODEL_H
#define CONCORDIA_FORMS_FORMMODEL_H

// The model and recursor that the four model forms read from files
// (Marginal, Snr, PwSnrA, PwSnr) share. A form supplies its parameters as a
// model creator class P with
//
//   static constexpr size_t Contexts;   // 8 or 16 transition contexts
//   static constexpr size_t Outcomes;   // 4 read bases, or 12 base and
//                                       // pulse-width classes
//   static size_t Context(uint8_t a, uint8_t b);     // two-bit bases
//   double Emission(size_t move, uint8_t x, size_t context) const;
//   double Moment(size_t move, size_t context, bool second) const;
//   double ExpectedLogEmission(size_t context, size_t move) const;
//   void Transitions(const Data::SNR& snr, double (*out)[4]) const;
//   const SnrRanges& Ranges() const;    // where simulated ratios are drawn
//
// (move: the MoveType value of an emitting move; x: a read code; a, b: the
// bases of the previous and current template positions, whose context
// selects the emission probabilities). FormModel<P> is the form's
// model and FormRecursor<P> its recursor: the engine's Recursor class
// template with the form's emission probabilities as its hooks. Every form
// names these, and the form's MatchEmissionPr, BuildPositions and Simulate
// below, in its own namespace.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BaseCodes.h"
#include "ModelConfig.h"
#include "Read.h"
#include "Recursor.h"
#include "SNR.h"
#include "TemplatePosition.h"
#include "forms/FormParameters.h"
#include "models/CompiledRecursor.h"
#include "models/ContextPositions.h"
#include "models/ModelTables.h"
#include "models/PulseWidthModel.h"
#include "models/ReadSimulator.h"

namespace Zorvik {
namespace Consensus {

/// The transition context of the 8-context forms for the two-bit bases a
/// (this position) and b (the next): b, plus 4 when b differs from a.
inline size_t RepeatContext(uint8_t a, uint8_t b) { return b + (a != b ? 4u : 0u); }

/// The transition probabilities of every context from cubics in the
/// signal-to-noise ratio: MATCH has weight 1, SAME_BASE_INSERT,
/// OTHER_BASE_INSERT and DELETION exp(c0 + c1 s + c2 s^2 + c3 s^3) with
/// coefficient rows 0, 1, 2 of the context; the four weights are divided by
/// their sum. snrOf(k) is the clamped ratio of context k.
template <typename SnrOfContext>
void CubicTransitions(const double (*coefficients)[3][4], size_t contexts, SnrOfContext&& snrOf,
                      double (*out)[4])
{
    for (size_t k = 0; k < contexts; ++k) {
        const double s = snrOf(k);
        double weights[4] = {1.0, 0.0, 0.0, 0.0};
        for (size_t m = 0; m < 3; ++m) {
            const double* c = coefficients[k][m];
            weights[m + 1] = std::exp(c[0] + c[1] * s + c[2] * s * s + c[3] * s * s * s);
        }
        const double sum = weights[0] + weights[1] + weights[2] + weights[3];
        for (size_t m = 0; m < 4; ++m)
            out[k][m] = weights[m] / sum;
    }
}

/// A form's emission probability of read code x for an emitting move with
/// the NCBI4na codes p (previous position) and c (current position),
/// averaged over the bases of ambiguous codes.
template <typename P>
double FormEmissionPr(const P& params, size_t move, uint8_t x, uint8_t p, uint8_t c)
{
    return AverageOverBasePairs(p, c, [&params, move, x](uint8_t a, uint8_t b) {
        return params.Emission(move, x, P::Context(a, b));
    });
}

/// A form's MATCH emission probability of read code x with the previous
/// and current template codes p and c.
template <typename P>
double MatchEmissionPr(const P& params, uint8_t x, uint8_t p, uint8_t c)
{
    return FormEmissionPr(params, static_cast<size_t>(MoveType::MATCH), x, p, c);
}

/// The emission probabilities of a form's recursor, read from the form's
/// parameters (owned by the model registry, never freed).
template <typename P>
struct FormEmissions
{
    const P* params;

    double Match(uint8_t x, uint8_t p, uint8_t c) const
    {
        return MatchEmissionPr(*params, x, p, c);
    }

    double Insertion(MoveType move, uint8_t x, uint8_t p, uint8_t c) const
    {
        return FormEmissionPr(*params, static_cast<size_t>(move), x, p, c);
    }
};

/// The recursor of a form: the engine's recursion with the form's emission
/// probabilities as its hooks.
template <typename P>
using FormRecursor = CompiledRecursor<FormEmissions<P>>;

template <typename P>
class FormModel;

/// The positions of tpl under a form's model: each carries the transitions
/// of its context (this base, next base), averaged over the bases of
/// ambiguous codes.
template <typename P>
std::vector<TemplatePosition> BuildPositions(const FormModel<P>& model, const std::string& tpl);

/// A read simulated from tpl under a form's model and its parameters. The
/// ratios are drawn within the parameters' ranges but go into the read only:
/// the walk follows the model's own transitions.
template <typename P>
SimulatedRead Simulate(std::minstd_rand0* engine, const std::string& tpl,
                       const std::string& readName, const FormModel<P>& model, const P& params);

/// The model of a form for one read's signal-to-noise ratios.
template <typename P>
class FormModel : public ModelConfig
{
public:
    FormModel(const P* params, const Data::SNR& snr) : params_{params}
    {
        params_->Transitions(snr, transitions_);
    }

    std::unique_ptr<AbstractRecursor> CreateRecursor(const Data::MappedRead& read,
                                                     double scoreDiff) const override
    {
        const double counterWeight = ComputeCounterWeight(
            [this](size_t k, MoveType m) { return transitions_[k][static_cast<size_t>(m)]; },
            [this](size_t k, MoveType m) {
                return params_->ExpectedLogEmission(k, static_cast<size_t>(m));
            },
            P::Contexts);
        auto codes = P::Outcomes == 4 ? EncodeReadBases(read.Seq) : PulseWidth::EncodeRead(read);
        return std::make_unique<FormRecursor<P>>(FormEmissions<P>{params_}, Data::MappedRead{read},
                                                 scoreDiff, std::move(codes), counterWeight);
    }

    std::vector<TemplatePosition> MakeTemplatePositions(const std::string& tpl) const override
    {
        return BuildPositions(*this, tpl);
    }

    std::pair<Data::Read, std::vector<MoveType>> SimulateRead(
        std::minstd_rand0* engine, const std::string& tpl,
        const std::string& readName) const override
    {
        return Simulate(engine, tpl, readName, *this, *params_);
    }

    double EmissionLLMoment(MoveType move, const uint8_t& previous, const uint8_t& current,
                            bool secondMoment) const override
    {
        const size_t m = EmittingRow(move);
        return AverageOverBasePairs(previous, current,
                                    [this, m, secondMoment](uint8_t a, uint8_t b) {
                                        return params_->Moment(m, P::Context(a, b), secondMoment);
                                    });
    }

    /// The four move probabilities of a context, in MoveType order.
    const double* Transitions(size_t context) const { return transitions_[context]; }

private:
    const P* params_;
    double transitions_[P::Contexts][4];
};

template <typename P>
std::vector<TemplatePosition> BuildPositions(const FormModel<P>& model, const std::string& tpl)
{
    return BuildContextPositions(
        tpl, [&model](uint8_t a, uint8_t b) { return model.Transitions(P::Context(a, b)); });
}

template <typename P>
SimulatedRead Simulate(std::minstd_rand0* engine, const std::string& tpl,
                       const std::string& readName, const FormModel<P>& model, const P& params)
{
    const SnrRanges& ranges = params.Ranges();
    return SimulateWalk(
        engine, tpl, readName, ranges.Lowest(), ranges.Highest(),
        [&model](const Data::SNR&, const std::string& t) { return BuildPositions(model, t); },
        [&params](std::minstd_rand0* e, MoveType move, uint8_t p, uint8_t c) {
            const auto weightOf = [&params, move, p, c](uint8_t x) {
                return FormEmissionPr(params, static_cast<size_t>(move), x, p, c);
            };
            return P::Outcomes == 4 ? SampleBaseEmission(e, weightOf)
                                    : SampleOutcomeEmission(e, weightOf);
        });
}

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_FORMS_FORMMODEL_H
