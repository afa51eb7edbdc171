// Costs of the pairwise aligners. The linear-space aligner runs once per read
// and polishing pass when the interval mask is built, aligning the read to its
// template window; the full and affine aligners serve short pieces.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "align/AffineAlignment.h"
#include "align/Align.h"

namespace {

std::string RandomBases(std::mt19937& rng, size_t length)
{
    std::uniform_int_distribution<int> pick(0, 3);
    std::string bases(length, 'A');
    for (char& base : bases)
        base = "ACGT"[pick(rng)];
    return bases;
}

// A read of the template with about 10% substitutions, insertions and
// deletions, like a raw subread against its window.
std::string NoisyCopy(std::mt19937& rng, const std::string& bases)
{
    std::uniform_int_distribution<int> edit(0, 29);
    std::string read;
    for (const char base : bases) {
        switch (edit(rng)) {
            case 0: read += RandomBases(rng, 1); break;
            case 1: read += base + RandomBases(rng, 1); break;
            case 2: break;
            default: read.push_back(base);
        }
    }
    return read;
}

struct Pair
{
    std::string target;
    std::string query;
};

Pair MakePair(size_t length)
{
    std::mt19937 rng(7);
    Pair pair;
    pair.target = RandomBases(rng, length);
    pair.query = NoisyCopy(rng, pair.target);
    return pair;
}

void SetCells(benchmark::State& state, const Pair& pair)
{
    state.counters["cells/s"] = benchmark::Counter(
        static_cast<double>(pair.target.size() + 1) * static_cast<double>(pair.query.size() + 1) *
            static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

void BM_AlignLinearSpace(benchmark::State& state)
{
    const Pair pair = MakePair(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        auto alignment = Zorvik::Align::AlignLinearSpace(pair.target, pair.query);
        Zorvik::Align::JustifyTranscript(*alignment, Zorvik::Align::JustifyDirection::LEFT);
        benchmark::DoNotOptimize(alignment);
    }
    SetCells(state, pair);
}
BENCHMARK(BM_AlignLinearSpace)->Arg(100)->Arg(500)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_AlignFull(benchmark::State& state)
{
    const Pair pair = MakePair(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Zorvik::Align::Align(pair.target, pair.query,
                                                      Zorvik::Align::AlignConfig::Default()));
    SetCells(state, pair);
}
BENCHMARK(BM_AlignFull)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_AffineAlign(benchmark::State& state)
{
    const Pair pair = MakePair(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Zorvik::Consensus::AffineAlign(
            pair.target, pair.query, Zorvik::Consensus::DefaultAffineAlignParams()));
    SetCells(state, pair);
}
BENCHMARK(BM_AffineAlign)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
