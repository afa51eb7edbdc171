#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace Zorvik {
namespace SimData {

// Seeded random numbers whose output is the same on every platform.
//
// std::mt19937_64 is fully specified by the standard, but the standard
// distributions are not (libstdc++ and libc++ draw differently), so every
// distribution here is built from raw engine output with integer arithmetic
// and IEEE additions and multiplications only; no libm call is involved.
class Random
{
public:
    explicit Random(uint64_t seed);

    // An independent generator for one numbered stream of a seed (one per
    // molecule), so that molecules can be simulated in any order and a change
    // in how much one molecule draws never shifts the next one.
    static Random ForStream(uint64_t seed, uint64_t stream);

    // splitmix64 finaliser: spreads neighbouring seeds over the whole range.
    static uint64_t Mix(uint64_t x);

    uint64_t Next();

    // Uniform integer in [0, n); n must be at least 1. Unbiased (rejection).
    uint64_t Below(uint64_t n);

    // Uniform integer in [lo, hi], both inclusive; lo <= hi.
    int64_t Between(int64_t lo, int64_t hi);

    // Uniform double in [0, 1) with 53 random bits.
    double Uniform();

    // True with probability p.
    bool Chance(double p);

    // Approximately standard normal (Irwin-Hall sum of 12 uniforms minus 6),
    // bounded to [-6, 6], which is all a read simulator needs.
    double Normal();

    // Index i drawn with probability proportional to the weights whose
    // running sums are given (cumulative must be ascending, last > 0).
    size_t PickCumulative(const std::vector<double>& cumulative);

private:
    std::mt19937_64 engine_;
};

}  // namespace SimData
}  // namespace Zorvik
