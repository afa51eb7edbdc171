/*
 * Turns one mt19937_64 engine into the simulator's draws: integers, uniform and near-normal
 * doubles, and weighted picks. ForStream seeds a fresh engine from a seed and stream number
 * through Mix, and every drawing method consumes the engine in call order.
 */
#include "Random.h"

#include <algorithm>
#include <stdexcept>

namespace Zorvik {
namespace SimData {

Random::Random(uint64_t seed) : engine_{seed} {}

Random Random::ForStream(uint64_t seed, uint64_t stream)
{
    return Random{Mix(Mix(seed) ^ Mix(stream + 0x632be59bd9b4e019ULL))};
}

uint64_t Random::Mix(uint64_t x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

uint64_t Random::Next() { return engine_(); }

uint64_t Random::Below(uint64_t n)
{
    if (n == 0) throw std::invalid_argument{"Random::Below - empty range"};
    // Reject the top partial bucket so that every residue is equally likely.
    const uint64_t limit = UINT64_MAX - (UINT64_MAX % n + 1) % n;
    uint64_t x = engine_();
    while (x > limit)
        x = engine_();
    return x % n;
}

int64_t Random::Between(int64_t lo, int64_t hi)
{
    if (hi < lo) throw std::invalid_argument{"Random::Between - empty range"};
    const uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1;
    if (span == 0) return static_cast<int64_t>(engine_());  // the whole 64-bit range
    return static_cast<int64_t>(static_cast<uint64_t>(lo) + Below(span));
}

double Random::Uniform()
{
    // The top 53 bits scaled by 2^-53 give an evenly spaced value below 1.
    return static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0);
}

bool Random::Chance(double p) { return Uniform() < p; }

double Random::Normal()
{
    double sum = 0.0;
    for (int i = 0; i < 12; ++i)
        sum += Uniform();
    return sum - 6.0;
}

size_t Random::PickCumulative(const std::vector<double>& cumulative)
{
    if (cumulative.empty() || !(cumulative.back() > 0.0))
        throw std::invalid_argument{"Random::PickCumulative - no weight"};
    // Weights 1 and 3 give {1, 4}, and u = 2.5 picks index 1; the min keeps the index in range
    // should the product round up to the total.
    const double u = Uniform() * cumulative.back();
    const auto it = std::upper_bound(cumulative.begin(), cumulative.end(), u);
    const size_t i = static_cast<size_t>(it - cumulative.begin());
    return std::min(i, cumulative.size() - 1);
}

}  // namespace SimData
}  // namespace Zorvik
