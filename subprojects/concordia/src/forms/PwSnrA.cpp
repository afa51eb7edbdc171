#include "forms/PwSnrA.h"

#include "ModelName.h"
#include "forms/FormModel.h"
#include "forms/FormParameters.h"
#include "forms/FormRegistration.h"
#include "forms/PulseWidthParameters.h"

namespace Zorvik {
namespace Consensus {
namespace PwSnrA {
namespace {

class PwSnrAModelCreator;
/// The form's model and the recursor it creates.
using PwSnrAModel = FormModel<PwSnrAModelCreator>;
using PwSnrARecursor = FormRecursor<PwSnrAModelCreator>;

// Pulse-width emissions; every context's transitions use the ratio of
// channel A, clamped to the file's single range.
class PwSnrAModelCreator final : public ModelCreator, public PulseWidthParameters
{
public:
    void Load(const boost::property_tree::ptree& tree)
    {
        ranges_.ReadShared(tree);
        LoadTables(tree);
    }

    std::unique_ptr<ModelConfig> Create(const Data::SNR& snr) const override
    {
        return std::make_unique<PwSnrAModel>(this, snr);
    }

    /// Every context uses channel A.
    void Transitions(const Data::SNR& snr, double (*out)[4]) const
    {
        TransitionsAt([this, &snr](size_t) { return ranges_.Clamped(snr, 0); }, out);
    }

    const SnrRanges& Ranges() const { return ranges_; }

private:
    SnrRanges ranges_;
};

}  // namespace

// The form's emission lookup, template positions and simulator: the shared
// ones, over its parameters and its model.
using Consensus::BuildPositions;
using Consensus::MatchEmissionPr;
using Consensus::Simulate;

void RegisterForm()
{
    static const FormRegistration<PwSnrAModelCreator> registration{ModelForm::PwSnrA};
    (void)registration;
}

}  // namespace PwSnrA
}  // namespace Consensus
}  // namespace Zorvik
