/*
 * Turns Phred qualities into error probabilities and adds consensus-read errors to a template.
 * ApplyConsensusErrors draws one uniform number per template base and compares it with cumulative
 * thresholds. The base is then inserted before, dropped, substituted or kept, and each emitted
 * base gets a quality drawn from a low or a high range.
 */
#include "ErrorModel.h"

#include <algorithm>
#include <stdexcept>

#include "Sequence.h"

namespace Zorvik {
namespace SimData {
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
    // For example, q = 23 takes tenths[3] (0.5011…) and divides by ten twice, giving 0.005011….
    double p = tenths[q % 10];
    for (int i = 0; i < q / 10; ++i)
        p /= 10.0;
    return p;
}

ConsensusRead ApplyConsensusErrors(Random& rng, const std::string& templateBases, int readQv)
{
    const double rate = ErrorProbability(readQv);
    // These are cumulative thresholds. At Q20 (rate 0.01), u < 0.0035 inserts, u < 0.007 deletes,
    // u < 0.01 substitutes, and anything higher keeps the base.
    const double pIns = 0.35 * rate;
    const double pDel = pIns + 0.35 * rate;
    const double pSub = pDel + 0.30 * rate;

    ConsensusRead read;
    read.Bases.reserve(templateBases.size() + 8);
    read.Qualities.reserve(templateBases.size() + 8);
    auto emit = [&](char base, bool wrong) {
        read.Bases.push_back(base);
        // Wrong bases get qualities from 3 to 15. Right ones get readQv + 5 plus a draw from
        // Below(60), capped at 93.
        const int q = wrong ? static_cast<int>(rng.Between(3, 15))
                            : std::min<int>(93, readQv + 5 + static_cast<int>(rng.Below(60)));
        read.Qualities.push_back(static_cast<uint8_t>(q));
    };
    for (const char base : templateBases) {
        const double u = rng.Uniform();
        if (u < pIns) {
            // An insertion adds an extra wrong base, either a copy of the template base or a
            // random one, and then keeps the true base.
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

}  // namespace SimData
}  // namespace Zorvik
