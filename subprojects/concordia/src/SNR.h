#ifndef CONCORDIA_SNR_H
#define CONCORDIA_SNR_H

#include <cstddef>
#include <vector>

namespace Zorvik {
namespace Data {

/// Signal-to-noise ratios of the four channels of one read, A, C, G, T.
/// The channels are also addressed by the two-bit base code (A 0 .. T 3).
struct SNR
{
    double A;
    double C;
    double G;
    double T;

    constexpr SNR(double a, double c, double g, double t) : A{a}, C{c}, G{g}, T{t} {}

    /// Channels from elements 0 to 3; the caller supplies at least four.
    explicit SNR(const std::vector<double>& snrs);

    /// The single-precision ratios of a sequencing record, widened.
    explicit SNR(const std::vector<float>& snrs);

    double& operator[](size_t channel);
    const double& operator[](size_t channel) const;
};

/// Per channel max(value, lo), then min(that, hi): `hi` wins where `lo`
/// exceeds it, and a NaN channel stays NaN.
SNR ClampSNR(const SNR& value, const SNR& lo, const SNR& hi);

}  // namespace Data
}  // namespace Zorvik

#endif  // CONCORDIA_SNR_H
