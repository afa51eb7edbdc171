#include "models/ReadSimulator.h"

#include <iterator>
#include <sstream>
#include <stdexcept>

namespace Zorvik {
namespace Consensus {
namespace {

/// Uniform in lo..hi. The distribution runs on int (the standard leaves
/// 8-bit types out); for these ranges it draws the same engine values.
uint8_t DrawSmall(std::minstd_rand0* engine, int lo, int hi)
{
    return static_cast<uint8_t>(std::uniform_int_distribution<int>{lo, hi}(*engine));
}

}  // namespace

Data::SNR DrawSNR(std::minstd_rand0* engine, const Data::SNR& lo, const Data::SNR& hi)
{
    // A model file may give a range whose minimum lies above its maximum
    // (its models then clamp every ratio to the minimum); nothing can be
    // drawn uniformly from such a range.
    for (size_t channel = 0; channel < 4; ++channel) {
        if (!(lo[channel] <= hi[channel])) {
            std::ostringstream message;
            message << "cannot simulate a read: the signal-to-noise range of channel "
                    << "ACGT"[channel] << " has its minimum " << lo[channel]
                    << " above its maximum " << hi[channel];
            throw std::invalid_argument{message.str()};
        }
    }
    Data::SNR snr = lo;
    for (size_t channel = 0; channel < 4; ++channel)
        snr[channel] = std::uniform_real_distribution<double>{lo[channel], hi[channel]}(*engine);
    return snr;
}

namespace internal {

SampledEmission SampleBaseEmission(std::minstd_rand0* engine, const double (&weights)[4])
{
    std::discrete_distribution<int> draw{std::begin(weights), std::end(weights)};
    const int base = draw(*engine);
    const uint8_t pulseWidth = DrawSmall(engine, 1, 3);
    const uint8_t ipd = DrawSmall(engine, 1, 5);
    return SampledEmission{"ACGT"[base], pulseWidth, ipd};
}

SampledEmission SampleOutcomeEmission(std::minstd_rand0* engine, const double (&weights)[12])
{
    std::discrete_distribution<int> draw{std::begin(weights), std::end(weights)};
    const int outcome = draw(*engine);
    if (outcome < 0 || outcome > 11) throw std::runtime_error("encoded emission value is invalid!");
    const int pulseWidth = outcome / 4 + 1;
    if (pulseWidth > 3) throw std::runtime_error("invalid generated PulseWidth!");
    const uint8_t ipd = DrawSmall(engine, 1, 5);
    return SampledEmission{"ACGT"[outcome % 4], static_cast<uint8_t>(pulseWidth), ipd};
}

}  // namespace internal

}  // namespace Consensus
}  // namespace Zorvik
