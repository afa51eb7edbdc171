#include "ErrorModel.h"

#include <algorithm>
#include <stdexcept>

#include "Sequence.h"

namespace Zorvik {
namespace SimData {
namespace {

const FrameSampler& IpdSampler()
{
    // Mostly short gaps between pulses with a long tail of pauses.
    static const FrameSampler sampler{0.92, 0.995, 0.06, 1200};
    return sampler;
}

const FrameSampler& PulseWidthSampler()
{
    static const FrameSampler sampler{0.72, 0.9, 0.05, 120};
    return sampler;
}

// The pulse width of an emitted base from a draw of the sampler: a base that
// stands for a template base is a full pulse of at least three frames, an
// extra pulse is often shorter; the A and G channels never report a pulse of
// a single frame. Pulse widths carry this signal in the chemistries whose
// consensus models read them, which tell extra pulses from real bases by it.
uint16_t PulseWidth(uint16_t draw, char base, bool inserted)
{
    if (!inserted) return static_cast<uint16_t>(draw + 2);
    if ((base == 'A' || base == 'G') && draw < 2) return 2;
    return draw;
}

}  // namespace

double ErrorProbability(int q)
{
    static const double tenths[10] = {1.0,
                                      0.7943282347242815,
                                      0.6309573444801932,
                                      0.5011872336272722,
                                      0.3981071705534972,
                                      0.31622776601683794,
                                      0.251188643150958,
                                      0.19952623149688797,
                                      0.15848931924611134,
                                      0.12589254117941673};
    if (q < 0 || q > 93) throw std::invalid_argument{"quality outside 0 to 93"};
    double p = tenths[q % 10];
    for (int i = 0; i < q / 10; ++i)
        p /= 10.0;
    return p;
}

FrameSampler::FrameSampler(double fastRatio, double slowRatio, double slowWeight, uint16_t maxFrames)
{
    double fast = 1.0 - fastRatio;  // geometric probability of 1 frame
    double slow = 1.0 - slowRatio;
    double sum = 0.0;
    for (uint16_t k = 1; k <= maxFrames; ++k) {
        sum += (1.0 - slowWeight) * fast + slowWeight * slow;
        cumulative_.push_back(sum);
        fast *= fastRatio;
        slow *= slowRatio;
    }
}

uint16_t FrameSampler::Draw(Random& rng) const
{
    return static_cast<uint16_t>(rng.PickCumulative(cumulative_) + 1);
}

ConsensusRead ApplyConsensusErrors(Random& rng, const std::string& templateBases, int readQv)
{
    const double rate = ErrorProbability(readQv);
    const double pIns = 0.35 * rate;
    const double pDel = pIns + 0.35 * rate;
    const double pSub = pDel + 0.30 * rate;

    ConsensusRead read;
    read.Bases.reserve(templateBases.size() + 8);
    read.Qualities.reserve(templateBases.size() + 8);
    auto emit = [&](char base, bool wrong) {
        read.Bases.push_back(base);
        const int q = wrong ? static_cast<int>(rng.Between(3, 15))
                            : std::min<int>(93, readQv + 5 + static_cast<int>(rng.Below(60)));
        read.Qualities.push_back(static_cast<uint8_t>(q));
    };
    for (const char base : templateBases) {
        const double u = rng.Uniform();
        if (u < pIns) {
            emit(rng.Below(2) ? base : RandomBase(rng), true);
            emit(base, false);
        } else if (u < pDel) {
            continue;
        } else if (u < pSub) {
            emit(OtherBase(rng, base), true);
        } else {
            emit(base, false);
        }
    }
    return read;
}

RawRead ApplyRawErrors(Random& rng, const std::string& templateBases, double accuracy)
{
    const double rate = 1.0 - accuracy;
    const double pIns = 0.55 * rate;
    const double pDel = pIns + 0.28 * rate;
    const double pSub = pDel + 0.17 * rate;

    RawRead read;
    const size_t expected = templateBases.size() + templateBases.size() / 8 + 8;
    read.Bases.reserve(expected);
    read.Ipd.reserve(expected);
    read.PulseWidth.reserve(expected);
    auto emit = [&](char base, bool inserted) {
        read.Bases.push_back(base);
        read.Ipd.push_back(IpdSampler().Draw(rng));
        read.PulseWidth.push_back(PulseWidth(PulseWidthSampler().Draw(rng), base, inserted));
    };
    for (const char base : templateBases) {
        double u = rng.Uniform();
        while (u < pIns) {  // one or more extra pulses before this base
            emit(rng.Chance(0.6) ? base : RandomBase(rng), true);
            u = rng.Uniform();
        }
        if (u < pDel) continue;
        emit(u < pSub ? OtherBase(rng, base) : base, false);
    }
    return read;
}

}  // namespace SimData
}  // namespace Zorvik
