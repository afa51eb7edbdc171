#ifndef CONCORDIA_TESTS_FAKEMODEL_H
#define CONCORDIA_TESTS_FAKEMODEL_H

// A hand-checkable model for the template tests: the move probabilities of
// a site depend on its base and the next one through their NCBI4na codes,
// so every rebuilt site can be compared with a freshly made one.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BaseCodes.h"
#include "ModelConfig.h"

namespace concordia_test {

class FakeModel : public Zorvik::Consensus::ModelConfig
{
public:
    std::unique_ptr<Zorvik::Consensus::AbstractRecursor> CreateRecursor(
        const Zorvik::Data::MappedRead&, double) const override
    {
        throw std::logic_error("FakeModel has no recursor");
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
            positions.push_back({tpl[i], code, 1.0 - del - same - other, same, other, del});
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
};

}  // namespace concordia_test

#endif  // CONCORDIA_TESTS_FAKEMODEL_H
