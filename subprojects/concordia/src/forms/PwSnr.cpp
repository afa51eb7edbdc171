#include "forms/PwSnr.h"

#include "ModelName.h"
#include "forms/FormModel.h"
#include "forms/FormParameters.h"
#include "forms/FormRegistration.h"
#include "forms/PulseWidthParameters.h"

namespace Zorvik {
namespace Consensus {
namespace PwSnr {
namespace {

class PwSnrModelCreator;
/// The form's model and the recursor it creates.
using PwSnrModel = FormModel<PwSnrModelCreator>;
using PwSnrRecursor = FormRecursor<PwSnrModelCreator>;

// Pulse-width emissions; context k's transitions use the ratio of its next
// base's channel, k mod 4, clamped to that channel's range.
class PwSnrModelCreator final : public ModelCreator, public PulseWidthParameters
{
public:
    void Load(const boost::property_tree::ptree& tree)
    {
        ranges_.ReadPerChannel(tree);
        LoadTables(tree);
    }

    std::unique_ptr<ModelConfig> Create(const Data::SNR& snr) const override
    {
        return std::make_unique<PwSnrModel>(this, snr);
    }

    /// Context k uses its next base's channel, k mod 4.
    void Transitions(const Data::SNR& snr, double (*out)[4]) const
    {
        TransitionsAt([this, &snr](size_t k) { return ranges_.Clamped(snr, k % 4); }, out);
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
    static const FormRegistration<PwSnrModelCreator> registration{ModelForm::PwSnr};
    (void)registration;
}

}  // namespace PwSnr
}  // namespace Consensus
}  // namespace Zorvik
