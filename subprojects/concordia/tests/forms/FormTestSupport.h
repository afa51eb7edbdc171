#ifndef CONCORDIA_TESTS_FORMS_FORMTESTSUPPORT_H
#define CONCORDIA_TESTS_FORMS_FORMTESTSUPPORT_H

// Known parameters of the four model forms, the JSON model files made from
// them, and the same model computed plainly in the test (transitions,
// emissions, read codes) for checking the library's forms against.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AbstractRecursor.h"
#include "BaseCodes.h"
#include "ModelConfig.h"
#include "ModelName.h"
#include "Read.h"
#include "ReferenceFill.h"
#include "SNR.h"
#include "ScaledMatrix.h"
#include "TempDir.h"
#include "TemplatePosition.h"
#include "TestTemplates.h"

namespace concordia_test {

/// The parameters of one model file of any form; the form decides which
/// of them the file carries.
struct FormParameters
{
    Zorvik::Consensus::ModelForm Form;
    /// [channel][min, max]; PwSnrA uses channel 0's pair for all four.
    double Ranges[4][2];
    /// Marginal: [3][8][4]; PwSnrA, PwSnr: [3][16][12].
    std::vector<std::vector<std::vector<double>>> Emission;
    /// Marginal: [8][1][4], one row of probabilities per context; Snr:
    /// [8][3][4]; PwSnrA, PwSnr: [16][3][4] cubic coefficients.
    std::vector<std::vector<std::vector<double>>> Transition;
    double SubstitutionRate;

    size_t Contexts() const
    {
        return Form == Zorvik::Consensus::ModelForm::PwSnrA ||
                       Form == Zorvik::Consensus::ModelForm::PwSnr
                   ? 16
                   : 8;
    }
    size_t Outcomes() const { return Contexts() == 16 ? 12 : 4; }
};

/// Known parameters of a form: smooth in the context so that no two contexts
/// are alike, every emission row a distribution.
inline FormParameters KnownParameters(Zorvik::Consensus::ModelForm form)
{
    using Zorvik::Consensus::ModelForm;
    FormParameters p{};
    p.Form = form;
    const double ranges[4][2] = {{2, 14}, {3, 13}, {2.5, 12}, {4, 15}};
    for (size_t c = 0; c < 4; ++c)
        for (size_t i = 0; i < 2; ++i)
            p.Ranges[c][i] = form == ModelForm::PwSnrA ? (i == 0 ? 3.0 : 13.0) : ranges[c][i];
    p.SubstitutionRate = 0.02;
    const size_t contexts = p.Contexts();
    if (form == ModelForm::Marginal) {
        p.Emission.assign(3, std::vector<std::vector<double>>(8, std::vector<double>(4)));
        for (size_t k = 0; k < 8; ++k) {
            for (size_t x = 0; x < 4; ++x) {
                const bool own = x == k % 4;
                p.Emission[0][k][x] = own ? 0.90 + 0.01 * k : (0.10 - 0.01 * k) / 3;
                p.Emission[1][k][x] = own ? 0.85 : 0.05;
                p.Emission[2][k][x] = own ? 0.04 : 0.32;
            }
            p.Transition.push_back({{0.86 - 0.01 * k, 0.04 + 0.005 * k, 0.05, 0.05 + 0.005 * k}});
        }
        return p;
    }
    for (size_t k = 0; k < contexts; ++k) {
        const double d = static_cast<double>(k);
        p.Transition.push_back({{-2.6 + 0.05 * d, -0.05, 0.002, -0.00004},
                                {-2.9 - 0.03 * d, 0.03, -0.001, 0.00002},
                                {-2.2 + 0.02 * d, -0.08, 0.003, -0.00005}});
    }
    if (form == ModelForm::Snr) return p;
    p.Emission.assign(3, std::vector<std::vector<double>>(16, std::vector<double>(12)));
    for (size_t k = 0; k < 16; ++k) {
        const double d = static_cast<double>(k);
        for (size_t x = 0; x < 12; ++x) {
            const bool own = x % 4 == k % 4;
            const size_t cls = x / 4;
            const double match[3] = {0.55 - 0.002 * d, 0.28, 0.12};
            const double same[3] = {0.5, 0.3, 0.15};
            p.Emission[0][k][x] = own ? match[cls] : (0.05 + 0.002 * d) / 9;
            p.Emission[1][k][x] = own ? same[cls] : 0.05 / 9;
            p.Emission[2][k][x] = own ? 0.01 : 0.97 / 9;
        }
    }
    return p;
}

/// The model file of the parameters, for the chemistry.
inline nlohmann::json ModelFile(const FormParameters& p, const std::string& chemistry)
{
    using Zorvik::Consensus::ModelForm;
    nlohmann::json j;
    j["ConsensusModelVersion"] = "3.0.0";
    j["ChemistryName"] = chemistry;
    j["ModelForm"] = Zorvik::Consensus::ModelFormToString(p.Form);
    std::vector<std::vector<double>> ranges;
    for (const auto& r : p.Ranges)
        ranges.push_back({r[0], r[1]});
    switch (p.Form) {
        case ModelForm::Marginal: {
            j["EmissionParameters"] = p.Emission;
            std::vector<std::vector<double>> rows;
            for (const auto& t : p.Transition)
                rows.push_back(t[0]);
            j["TransitionParameters"] = rows;
            break;
        }
        case ModelForm::Snr:
            j["SnrRanges"] = ranges;
            j["TransitionParameters"] = p.Transition;
            j["SubstitutionRate"] = p.SubstitutionRate;
            break;
        case ModelForm::PwSnrA:
            j["SnrRanges"] = ranges[0];
            j["EmissionParameters"] = p.Emission;
            j["TransitionParameters"] = p.Transition;
            break;
        case ModelForm::PwSnr:
            j["SnrRanges"] = ranges;
            j["EmissionParameters"] = p.Emission;
            j["TransitionParameters"] = p.Transition;
            break;
    }
    return j;
}

// --- The same model, computed plainly -------------------------------------

/// The transition context of two two-bit bases.
inline size_t PlainContext(const FormParameters& p, uint8_t a, uint8_t b)
{
    return p.Contexts() == 16 ? 4u * a + b : b + (a == b ? 0u : 4u);
}

/// The four transition probabilities of every context at the read's ratios.
inline std::vector<std::vector<double>> PlainTransitions(const FormParameters& p,
                                                         const Zorvik::Data::SNR& snr)
{
    using Zorvik::Consensus::ModelForm;
    std::vector<std::vector<double>> out;
    for (size_t k = 0; k < p.Contexts(); ++k) {
        if (p.Form == ModelForm::Marginal) {
            out.push_back(p.Transition[k][0]);
            continue;
        }
        const size_t channel = p.Form == ModelForm::PwSnrA ? 0 : k % 4;
        const double raw = p.Form == ModelForm::PwSnrA ? snr.A : snr[channel];
        const double s = std::isnan(raw)
                             ? p.Ranges[channel][0]
                             : std::max(p.Ranges[channel][0], std::min(raw, p.Ranges[channel][1]));
        std::vector<double> w{1.0};
        for (const auto& c : p.Transition[k])
            w.push_back(std::exp(c[0] + c[1] * s + c[2] * s * s + c[3] * s * s * s));
        const double sum = w[0] + w[1] + w[2] + w[3];
        for (auto& v : w)
            v /= sum;
        out.push_back(w);
    }
    return out;
}

/// Emission probability of read code x for an emitting move (0, 1, 2) with
/// two-bit template bases a (previous) and b (current).
inline double PlainEmission(const FormParameters& p, size_t move, uint8_t x, uint8_t a, uint8_t b)
{
    if (p.Form == Zorvik::Consensus::ModelForm::Snr) {
        const double r = p.SubstitutionRate;
        const double table[3][2] = {{1 - r, r / 3}, {1, 0}, {0, 1.0 / 3}};
        return table[move][x == b ? 0 : 1];
    }
    return p.Emission[move][PlainContext(p, a, b)][x];
}

/// Template positions of a template of the letters A, C, G, T.
inline std::vector<Zorvik::Consensus::TemplatePosition> PlainPositions(const FormParameters& p,
                                                                       const Zorvik::Data::SNR& snr,
                                                                       const std::string& tpl)
{
    const auto transitions = PlainTransitions(p, snr);
    std::vector<Zorvik::Consensus::TemplatePosition> positions;
    for (size_t i = 0; i < tpl.size(); ++i) {
        const uint8_t code = Zorvik::Consensus::ASCIIToNCBI4na(tpl[i]);
        if (i + 1 == tpl.size()) {
            positions.push_back({tpl[i], code, 1, 0, 0, 0});
            break;
        }
        const auto& t = transitions[PlainContext(p, Zorvik::Consensus::ReadBaseToNCBI2na(tpl[i]),
                                                 Zorvik::Consensus::ReadBaseToNCBI2na(tpl[i + 1]))];
        positions.push_back({tpl[i], code, t[0], t[1], t[2], t[3]});
    }
    return positions;
}

/// The reference recursion's emissions: an ambiguous template code stands
/// for the mean over its bases.
inline ReferenceModel PlainReference(const FormParameters& p)
{
    auto mean = [p](size_t move, uint8_t x, uint8_t a, uint8_t b) {
        double sum = 0.0;
        int count = 0;
        for (uint8_t i = 0; i < 4; ++i) {
            for (uint8_t j = 0; j < 4; ++j) {
                if ((a >> i & 1) && (b >> j & 1)) {
                    sum += PlainEmission(p, move, x, i, j);
                    ++count;
                }
            }
        }
        return sum / count;
    };
    return ReferenceModel{[mean](uint8_t x, uint8_t a, uint8_t b) { return mean(0, x, a, b); },
                          [mean](Zorvik::Consensus::MoveType m, uint8_t x, uint8_t a, uint8_t b) {
                              return mean(static_cast<size_t>(m), x, a, b);
                          }};
}

/// Read codes: the base, plus 4 × pulse-width class for the pulse-width
/// forms.
inline std::vector<uint8_t> PlainReadCodes(const FormParameters& p, const Zorvik::Data::Read& read)
{
    std::vector<uint8_t> codes;
    for (size_t i = 0; i < read.Seq.size(); ++i) {
        const uint8_t base = Zorvik::Consensus::ReadBaseToNCBI2na(read.Seq[i]);
        const int cls = std::min<int>(read.PW[i], 3) - 1;
        codes.push_back(static_cast<uint8_t>(p.Outcomes() == 12 ? base + 4 * cls : base));
    }
    return codes;
}

/// A read of the bases with pulse widths cycling through 1, 2, 3, 4 (so
/// every pulse-width class occurs) and the given ratios.
inline Zorvik::Data::MappedRead FormRead(const std::string& bases,
                                         const std::string& chemistry = "chemA",
                                         const Zorvik::Data::SNR& snr = {10, 7, 5, 12})
{
    std::vector<uint8_t> pw;
    for (size_t i = 0; i < bases.size(); ++i)
        pw.push_back(static_cast<uint8_t>(1 + (i * 7) % 4));
    const std::vector<uint8_t> ipd(bases.size(), 2);
    return Zorvik::Data::MappedRead{Zorvik::Data::Read{"r1", bases, ipd, pw, snr, chemistry},
                                    Zorvik::Data::StrandType::FORWARD,
                                    0,
                                    bases.size(),
                                    true,
                                    true};
}

/// The log-likelihood of a read under the model on a template of the one
/// base (a Template refuses fewer than two positions).
inline double OnePositionLL(std::unique_ptr<Zorvik::Consensus::ModelConfig> model, char base,
                            const Zorvik::Data::MappedRead& read)
{
    using Zorvik::Consensus::ScaledMatrix;
    const PositionsTemplate one{std::move(model), std::string(1, base)};
    const auto recursor = one.CreateRecursor(read, 25.0);
    const size_t n = read.Seq.size();
    ScaledMatrix alpha{n + 1, 2, ScaledMatrix::FORWARD};
    ScaledMatrix beta{n + 1, 2, ScaledMatrix::REVERSE};
    recursor->FillAlphaBeta(one, alpha, beta, 1e-4);
    return std::log(alpha.Get(n, 1)) + alpha.LogProdScales() + recursor->CounterWeightCorrection(n);
}

}  // namespace concordia_test

#endif  // CONCORDIA_TESTS_FORMS_FORMTESTSUPPORT_H
