#include "forms/Snr.h"

#include <cmath>

#include "ModelName.h"
#include "forms/FormModel.h"
#include "forms/FormParameters.h"
#include "forms/FormRegistration.h"

namespace Zorvik {
namespace Consensus {
namespace Snr {
namespace {

constexpr double ln3 = 1.0986122886681098;

class SnrModelCreator;
/// The form's model and the recursor it creates.
using SnrModel = FormModel<SnrModelCreator>;
using SnrRecursor = FormRecursor<SnrModelCreator>;

// Transitions are cubics in the next base's signal-to-noise ratio over the
// 8 contexts of (this base, next base); emissions come from one
// substitution rate r: a match emits the template base with 1 - r and each
// other base with r / 3, a same-base insertion the next template base, an
// other-base insertion each of the other three bases with 1/3.
class SnrModelCreator final : public ModelCreator
{
public:
    static constexpr size_t Contexts = 8;
    static constexpr size_t Outcomes = 4;

    static size_t Context(uint8_t a, uint8_t b) { return RepeatContext(a, b); }

    void Load(const boost::property_tree::ptree& tree)
    {
        ranges_.ReadPerChannel(tree);
        ReadBlocks(tree, "TransitionParameters", 8, 3, 4, &coefficients_[0][0][0]);
        const double r = ReadNumber(tree.get_child("SubstitutionRate"));
        // At r = 0 or 1 the expected log emission of a match, which the
        // counter weight needs, has no value.
        if (!(r > 0.0 && r < 1.0)) throw std::invalid_argument("substitution rate outside (0, 1)");
        rate_ = r;
        emission_[0][0] = 1.0 - r;
        emission_[0][1] = r / 3.0;
    }

    std::unique_ptr<ModelConfig> Create(const Data::SNR& snr) const override
    {
        return std::make_unique<SnrModel>(this, snr);
    }

    /// Column 0 when the read base is the current template base (the
    /// context's next base, k mod 4), else 1.
    double Emission(size_t move, uint8_t x, size_t context) const
    {
        return emission_[move][x == context % 4 ? 0 : 1];
    }

    double Moment(size_t move, size_t, bool second) const
    {
        if (move == static_cast<size_t>(MoveType::MATCH)) {
            const double a = std::log(1.0 - rate_);
            const double b = std::log(rate_) - ln3;
            if (!std::isfinite(a) || !std::isfinite(b)) return 0.0;
            return second ? (1.0 - rate_) * (a * a) + rate_ * (b * b)
                          : (1.0 - rate_) * a + rate_ * b;
        }
        if (move == static_cast<size_t>(MoveType::OTHER_BASE_INSERT))
            return second ? 1.206948960812582 : -ln3;
        return 0.0;
    }

    double ExpectedLogEmission(size_t, size_t move) const
    {
        if (move == static_cast<size_t>(MoveType::MATCH))
            return rate_ * std::log(rate_ / 3.0) + (1.0 - rate_) * std::log(1.0 - rate_);
        if (move == static_cast<size_t>(MoveType::OTHER_BASE_INSERT)) return -ln3;
        return 0.0;
    }

    /// Context k uses the ratio of its next base's channel, k mod 4.
    void Transitions(const Data::SNR& snr, double (*out)[4]) const
    {
        CubicTransitions(
            coefficients_, Contexts, [this, &snr](size_t k) { return ranges_.Clamped(snr, k % 4); },
            out);
    }

    const SnrRanges& Ranges() const { return ranges_; }

private:
    SnrRanges ranges_;
    double emission_[3][2] = {{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0 / 3.0}};
    double coefficients_[8][3][4];
    double rate_ = 0.0;
};

}  // namespace

// The form's emission lookup, template positions and simulator: the shared
// ones, over its parameters and its model.
using Consensus::BuildPositions;
using Consensus::MatchEmissionPr;
using Consensus::Simulate;

void RegisterForm()
{
    static const FormRegistration<SnrModelCreator> registration{ModelForm::Snr};
    (void)registration;
}

}  // namespace Snr
}  // namespace Consensus
}  // namespace Zorvik
