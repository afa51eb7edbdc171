#ifndef CONCORDIA_TESTS_FAKEMODEL_H
#define CONCORDIA_TESTS_FAKEMODEL_H

// A hand-checkable model for the engine tests: the move probabilities of a
// site depend on its base and the next one through their NCBI4na codes (so
// every rebuilt site can be compared with a freshly made one), emissions
// come from a small table with no zero entries, and the counter weight is a
// plain constant.

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BaseCodes.h"
#include "ModelConfig.h"
#include "Recursor.h"

namespace concordia_test {

/// Emission of read base x (NCBI2na) by a move in the context of the
/// template bases (a, b), both NCBI2na: the compared base is b.
inline double FakeEmission(Zorvik::Consensus::MoveType move, uint8_t x, uint8_t b)
{
    using Zorvik::Consensus::MoveType;
    const bool same = x == b;
    switch (move) {
        case MoveType::MATCH:
            return same ? 0.91 : 0.03;
        case MoveType::SAME_BASE_INSERT:
            return same ? 0.7 : 0.1;
        default:
            return same ? 0.1 : 0.3;
    }
}

class FakeRecursor : public Zorvik::Consensus::Recursor<FakeRecursor>
{
public:
    static constexpr double weight = 1.25;

    FakeRecursor(Zorvik::Data::MappedRead&& read, double scoreDiff, std::vector<uint8_t>&& codes)
        : Recursor{std::move(read), scoreDiff, std::move(codes), weight}
    {
    }

    double MatchEmissionPr(uint8_t r, uint8_t a, uint8_t b) const
    {
        return Zorvik::Consensus::AverageOverBasePairs(a, b, [r](uint8_t, uint8_t y) {
            return FakeEmission(Zorvik::Consensus::MoveType::MATCH, r, y);
        });
    }

    double InsertionEmissionPr(Zorvik::Consensus::MoveType move, uint8_t r, uint8_t a,
                               uint8_t b) const
    {
        return Zorvik::Consensus::AverageOverBasePairs(
            a, b, [move, r](uint8_t, uint8_t y) { return FakeEmission(move, r, y); });
    }

    double CounterWeightCorrection(size_t n) const override
    {
        return static_cast<double>(n) * -std::log(weight);
    }
};

class FakeModel : public Zorvik::Consensus::ModelConfig
{
public:
    /// A site whose base is nanBase gets a NaN match probability; with
    /// nanMoments every emission moment is NaN.
    explicit FakeModel(char nanBase = 0, bool nanMoments = false)
        : nanBase_{nanBase}, nanMoments_{nanMoments}
    {
    }

    std::unique_ptr<Zorvik::Consensus::AbstractRecursor> CreateRecursor(
        const Zorvik::Data::MappedRead& read, double scoreDiff) const override
    {
        auto codes = Zorvik::Consensus::EncodeReadBases(read.Seq);
        return std::make_unique<FakeRecursor>(Zorvik::Data::MappedRead{read}, scoreDiff,
                                              std::move(codes));
    }

    std::vector<Zorvik::Consensus::TemplatePosition> MakeTemplatePositions(
        const std::string& tpl) const override
    {
        using Zorvik::Consensus::ASCIIToNCBI4na;
        std::vector<Zorvik::Consensus::TemplatePosition> positions;
        for (size_t i = 0; i < tpl.size(); ++i) {
            const uint8_t code = ASCIIToNCBI4na(tpl[i]);
            if (i + 1 == tpl.size()) {
                positions.push_back({tpl[i], code, 1.0, 0.0, 0.0, 0.0});
                continue;
            }
            const uint8_t next = ASCIIToNCBI4na(tpl[i + 1]);
            const double del = 0.01 + 0.002 * next + (code == next ? 0.03 : 0.0);
            const double same = 0.02 + 0.001 * code;
            const double other = 0.015;
            const double match = tpl[i] == nanBase_ ? NAN : 1.0 - del - same - other;
            positions.push_back({tpl[i], code, match, same, other, del});
        }
        return positions;
    }

    std::pair<Zorvik::Data::Read, std::vector<Zorvik::Consensus::MoveType>> SimulateRead(
        std::minstd_rand0*, const std::string&, const std::string&) const override
    {
        throw std::logic_error("FakeModel does not simulate");
    }

    double EmissionLLMoment(Zorvik::Consensus::MoveType move, const uint8_t&, const uint8_t&,
                            bool second) const override
    {
        if (nanMoments_) return NAN;
        switch (move) {
            case Zorvik::Consensus::MoveType::MATCH:
                return second ? 0.2 : -0.05;
            case Zorvik::Consensus::MoveType::SAME_BASE_INSERT:
                return 0.0;
            case Zorvik::Consensus::MoveType::OTHER_BASE_INSERT:
                return second ? 1.2 : -1.1;
            default:
                throw std::invalid_argument("invalid move!");
        }
    }

private:
    char nanBase_;
    bool nanMoments_;
};

}  // namespace concordia_test

#endif  // CONCORDIA_TESTS_FAKEMODEL_H
