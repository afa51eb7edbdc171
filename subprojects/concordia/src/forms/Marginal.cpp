#include "forms/Marginal.h"

#include "ModelName.h"
#include "forms/EmissionTable.h"
#include "forms/FormModel.h"
#include "forms/FormParameters.h"
#include "forms/FormRegistration.h"

namespace Zorvik {
namespace Consensus {
namespace Marginal {
namespace {

class MarginalModelCreator;
/// The form's model and the recursor it creates.
using MarginalModel = FormModel<MarginalModelCreator>;
using MarginalRecursor = FormRecursor<MarginalModelCreator>;

// The form without signal-to-noise dependence: transition and emission
// probabilities are tables of the model file, by the 8 contexts of
// (this base, next base) and the read base.
class MarginalModelCreator final : public ModelCreator, public EmissionTable<8, 4>
{
public:
    static size_t Context(uint8_t a, uint8_t b) { return RepeatContext(a, b); }

    void Load(const boost::property_tree::ptree& tree)
    {
        LoadEmissions(tree);
        ReadMatrix(tree.get_child("TransitionParameters"), 8, 4, &transitions_[0][0]);
        RequireNonNegative(&transitions_[0][0], 8 * 4);
        // The transitions do not depend on the read: a table that leaves the
        // counter weight undefined is refused here.
        RequireCounterWeight(ComputeCounterWeight(
            [this](size_t k, MoveType m) { return transitions_[k][static_cast<size_t>(m)]; },
            [this](size_t k, MoveType m) { return ExpectedLogEmission(k, static_cast<size_t>(m)); },
            Contexts));
    }

    std::unique_ptr<ModelConfig> Create(const Data::SNR& snr) const override
    {
        return std::make_unique<MarginalModel>(this, snr);
    }

    /// The file's table as it stands (rows need not sum to 1).
    void Transitions(const Data::SNR&, double (*out)[4]) const
    {
        for (size_t k = 0; k < Contexts; ++k)
            for (size_t m = 0; m < 4; ++m)
                out[k][m] = transitions_[k][m];
    }

    /// The model ignores the ratios; simulated reads still carry some.
    const SnrRanges& Ranges() const
    {
        static const SnrRanges simulated{{{0, 20}, {0, 19}, {0, 20}, {0, 20}}};
        return simulated;
    }

private:
    double transitions_[8][4];
};

}  // namespace

// The form's emission lookup, template positions and simulator: the shared
// ones, over its parameters and its model.
using Consensus::BuildPositions;
using Consensus::MatchEmissionPr;
using Consensus::Simulate;

void RegisterForm()
{
    static const FormRegistration<MarginalModelCreator> registration{ModelForm::Marginal};
    (void)registration;
}

}  // namespace Marginal
}  // namespace Consensus
}  // namespace Zorvik
