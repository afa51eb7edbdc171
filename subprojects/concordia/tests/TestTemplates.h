/*
 * PositionsTemplate builds its positions once, from the given model and bases, without the
 * two-position minimum that Template enforces, so the recursion can be tested on zero- and
 * one-position templates. It passes recursor creation and emission moments straight to the model
 * it owns.
 */
#ifndef CONCORDIA_TESTS_TESTTEMPLATES_H
#define CONCORDIA_TESTS_TESTTEMPLATES_H

// A template over any number of positions (a Template refuses fewer than
// two), for exercising the recursion on the shortest templates.

#include <memory>
#include <string>
#include <vector>

#include "ModelConfig.h"
#include "Template.h"

namespace concordia_test {

class PositionsTemplate : public Zorvik::Consensus::AbstractTemplate
{
public:
    // The base class gets 0, 2, true, true whatever the number of bases. positions_ is declared
    // after model_, so model_ is already set when MakeTemplatePositions is called on it.
    PositionsTemplate(std::unique_ptr<Zorvik::Consensus::ModelConfig> model,
                      const std::string& bases)
        : AbstractTemplate{0, 2, true, true}
        , model_{std::move(model)}
        , positions_{model_->MakeTemplatePositions(bases)}
    {
    }

    size_t Length() const override { return positions_.size(); }
    const Zorvik::Consensus::TemplatePosition& operator[](size_t i) const override
    {
        // i must be less than Length(); the vector index is not checked.
        return positions_[i];
    }
    std::unique_ptr<Zorvik::Consensus::AbstractRecursor> CreateRecursor(
        const Zorvik::Data::MappedRead& read, double scoreDiff) const override
    {
        return model_->CreateRecursor(read, scoreDiff);
    }
    double EmissionLLMoment(Zorvik::Consensus::MoveType move, const uint8_t& previous,
                            const uint8_t& current, bool second) const override
    {
        return model_->EmissionLLMoment(move, previous, current, second);
    }
    const Zorvik::Consensus::ModelConfig& Model() const override { return *model_; }

private:
    std::unique_ptr<Zorvik::Consensus::ModelConfig> model_;
    std::vector<Zorvik::Consensus::TemplatePosition> positions_;
};

}  // namespace concordia_test

#endif  // CONCORDIA_TESTS_TESTTEMPLATES_H
