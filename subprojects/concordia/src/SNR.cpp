#include "SNR.h"

#include <algorithm>

namespace Zorvik {
namespace Data {

SNR::SNR(const std::vector<double>& snrs) : A{snrs[0]}, C{snrs[1]}, G{snrs[2]}, T{snrs[3]} {}

SNR::SNR(const std::vector<float>& snrs) : A{snrs[0]}, C{snrs[1]}, G{snrs[2]}, T{snrs[3]} {}

double& SNR::operator[](size_t channel)
{
    switch (channel) {
        case 0:
            return A;
        case 1:
            return C;
        case 2:
            return G;
        default:
            return T;
    }
}

const double& SNR::operator[](size_t channel) const
{
    return const_cast<SNR&>(*this)[channel];
}

SNR ClampSNR(const SNR& value, const SNR& lo, const SNR& hi)
{
    // std::max/std::min keep their first argument when a comparison with NaN
    // is false, so a NaN channel passes through unchanged.
    SNR result = value;
    for (size_t ch = 0; ch < 4; ++ch)
        result[ch] = std::min(std::max(value[ch], lo[ch]), hi[ch]);
    return result;
}

}  // namespace Data
}  // namespace Zorvik
