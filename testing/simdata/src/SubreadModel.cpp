#include "SubreadModel.h"

#include "ModelConfig.h"
#include "ModelFactory.h"

namespace Zorvik {
namespace SimData {
namespace {

// Template bases that the walk's moves got wrong: substituted, inserted
// before and deleted.
size_t WalkErrors(const std::string& templateBases, const std::string& read,
                  const std::vector<Consensus::MoveType>& moves)
{
    size_t errors = 0;
    size_t t = 0;
    size_t r = 0;
    for (const Consensus::MoveType move : moves) {
        switch (move) {
            case Consensus::MoveType::MATCH:
                errors += read[r++] != templateBases[t++];
                break;
            case Consensus::MoveType::DELETION:
                ++errors;
                ++t;
                break;
            default:  // an insertion before template base t
                ++errors;
                ++r;
        }
    }
    return errors;
}

}  // namespace

SubreadModel::SubreadModel(const std::string& modelName)
    // The simulator draws each read's own ratios; the model's do not matter.
    : model_{Consensus::ModelFactory::Create(modelName, Data::SNR{8.0, 8.0, 8.0, 8.0})}
{}

SubreadModel::~SubreadModel() = default;

RawRead SubreadModel::Simulate(std::minstd_rand0& engine, const std::string& templateBases) const
{
    const auto simulated = model_->SimulateRead(&engine, templateBases, "subread");
    const Data::Read& read = simulated.first;

    RawRead raw;
    raw.Bases = read.Seq;
    raw.Ipd.assign(read.IPD.begin(), read.IPD.end());
    raw.PulseWidth.assign(read.PW.begin(), read.PW.end());
    for (size_t channel = 0; channel < 4; ++channel)
        raw.Snr.push_back(static_cast<float>(read.SignalToNoise[channel]));
    const size_t errors = WalkErrors(templateBases, read.Seq, simulated.second);
    raw.Accuracy = static_cast<float>(1.0 - static_cast<double>(errors) /
                                                static_cast<double>(templateBases.size()));
    return raw;
}

}  // namespace SimData
}  // namespace Zorvik
