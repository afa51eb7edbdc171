#ifndef CONCORDIA_TESTS_REFERENCEFILL_H
#define CONCORDIA_TESTS_REFERENCEFILL_H

// A plain, unbanded and unscaled forward fill of the pair HMM, written from
// the model's definition for checking the library's banded recursion on
// short reads. It shares no code with the library's recursor.

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "BaseCodes.h"
#include "Template.h"
#include "TemplatePosition.h"

namespace concordia_test {

struct ReferenceModel
{
    /// (read code, first template code, second template code).
    std::function<double(uint8_t, uint8_t, uint8_t)> Match;
    /// (move, read code, first template code, second template code).
    std::function<double(Zorvik::Consensus::MoveType, uint8_t, uint8_t, uint8_t)> Insertion;
};

/// The natural log of the read's probability given the template positions.
inline double ReferenceLogLikelihood(const std::vector<Zorvik::Consensus::TemplatePosition>& tpl,
                                     const std::vector<uint8_t>& read, const ReferenceModel& model)
{
    using Zorvik::Consensus::MoveType;
    const size_t n = read.size();
    const size_t l = tpl.size();
    if (n == 0 || l == 0) return -INFINITY;
    // a[i][j]: read bases 0..i-1 emitted, template positions 0..j-1 passed.
    std::vector<std::vector<double>> a(n + 1, std::vector<double>(l + 1, 0.0));
    a[0][0] = 1.0;
    auto code = [&tpl](long k) -> uint8_t { return k < 0 ? 1 : tpl[k].BaseCode; };
    for (size_t j = 1; j < l; ++j) {
        for (size_t i = 0; i < n; ++i) {
            double v = 0.0;
            if (i >= 1) {
                const double enter = j == 1 ? 1.0 : tpl[j - 2].Match;
                v += a[i - 1][j - 1] * enter * model.Match(read[i - 1], code(j - 2), code(j - 1));
            }
            if (i >= 2) {
                v += a[i - 1][j] * tpl[j - 1].SameBaseInsert *
                     model.Insertion(MoveType::SAME_BASE_INSERT, read[i - 1], code(j - 1), code(j));
                v += a[i - 1][j] * tpl[j - 1].OtherBaseInsert *
                     model.Insertion(MoveType::OTHER_BASE_INSERT, read[i - 1], code(j - 1),
                                     code(j));
            }
            if (j >= 2) v += a[i][j - 1] * tpl[j - 2].Deletion;
            a[i][j] = v;
        }
    }
    a[n][l] = a[n - 1][l - 1] * model.Match(read[n - 1], code(l - 2), code(l - 1));
    return std::log(a[n][l]);
}

inline std::vector<uint8_t> ReadCodes(const std::string& bases)
{
    std::vector<uint8_t> codes;
    for (char b : bases)
        codes.push_back(Zorvik::Consensus::ReadBaseToNCBI2na(b));
    return codes;
}

inline std::vector<Zorvik::Consensus::TemplatePosition> Positions(
    const Zorvik::Consensus::AbstractTemplate& tpl)
{
    std::vector<Zorvik::Consensus::TemplatePosition> positions;
    for (size_t i = 0; i < tpl.Length(); ++i)
        positions.push_back(tpl[i]);
    return positions;
}

}  // namespace concordia_test

#endif  // CONCORDIA_TESTS_REFERENCEFILL_H
