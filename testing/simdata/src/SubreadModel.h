#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Zorvik {
namespace Consensus {
class ModelConfig;
}
namespace SimData {

// The chemistry the subreads' read group names (binding kit, sequencing kit
// and basecaller version of the output's instrument), and so the model that
// draws them.
inline const char* SubreadChemistry() { return "T/Q7-D7/5.0"; }

// The engine's built-in model of that chemistry, named in full (chemistry,
// form, origin) so that a chemistry bundle named in the environment cannot
// change what the generator writes.
inline std::string SubreadModelName() { return std::string{SubreadChemistry()} + "::PwSnr::Compiled"; }

// One pass of the polymerase as the chemistry's model draws it.
struct RawRead
{
    std::string Bases;
    std::vector<uint16_t> Ipd;         // frames
    std::vector<uint16_t> PulseWidth;  // frames
    std::vector<float> Snr;            // A, C, G, T
    // 1 - (wrong, inserted and deleted bases) / template bases.
    float Accuracy = 0.0f;
};

// Raw subreads drawn by the consensus engine's own simulator of a chemistry:
// moves from the template positions' transition probabilities, bases and
// pulse widths from the emission probabilities, signal-to-noise ratios
// within the chemistry's limits. Reads drawn so are what the consensus model
// of that chemistry expects, which polish relies on.
class SubreadModel
{
public:
    // Throws when the engine has no model of that name.
    explicit SubreadModel(const std::string& modelName);
    ~SubreadModel();

    // Every draw comes from the engine, so an engine in the same state gives
    // the same read. The template must not be empty.
    RawRead Simulate(std::minstd_rand0& engine, const std::string& templateBases) const;

private:
    std::unique_ptr<Consensus::ModelConfig> model_;
};

}  // namespace SimData
}  // namespace Zorvik
