// Costs of the consensus engine for one read of a polishing window: the
// forward-backward fill of a 500-base read against a 500-base template under
// the Q3-D9 model (fills per second, and the bytes of matrix a read keeps),
// and the scoring of single-base mutations through the band extensions; and
// the same fill under each compiled model, with a read simulated by the
// model itself. Then one whole window: 20 reads simulated from a 500-base
// truth added to a draft with planted errors, polished with the default
// settings, and its quality values computed (once, and as the polish tool
// computes them: clamped and in full); and that window under each compiled
// model.

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "AbstractRecursor.h"
#include "EvaluatorImpl.h"
#include "Integrator.h"
#include "ModelRegistry.h"
#include "Mutation.h"
#include "Polish.h"
#include "QualityValues.h"
#include "Read.h"
#include "ScaledMatrix.h"
#include "Sequence.h"
#include "Template.h"

namespace {

using namespace Zorvik::Consensus;

// A small deterministic generator: the same data on every run.
struct Lcg
{
    uint64_t state = 0x9E3779B97F4A7C15ull;
    uint32_t Next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
};

std::string RandomBases(Lcg& rng, size_t n)
{
    std::string bases(n, 'A');
    for (auto& b : bases)
        b = "ACGT"[rng.Next() % 4];
    return bases;
}

/// The template with about 1% substitutions, insertions and deletions each.
std::string NoisyCopy(Lcg& rng, const std::string& tpl)
{
    const std::string bases = "ACGT";
    std::string read;
    for (char b : tpl) {
        const uint32_t roll = rng.Next() % 300;
        if (roll == 0) continue;  // deletion
        if (roll == 1) read.push_back(bases[rng.Next() % 4]);  // insertion
        if (roll == 2)  // substitution by one of the three other bases
            b = bases[(bases.find(b) + 1 + rng.Next() % 3) % 4];
        read.push_back(b);
    }
    return read;
}

struct Window
{
    std::string Template;
    Zorvik::Data::MappedRead Read;
};

Window MakeWindow(size_t length)
{
    Lcg rng;
    const std::string tpl = RandomBases(rng, length);
    const std::string bases = NoisyCopy(rng, tpl);
    const std::vector<uint8_t> features(bases.size(), 1);
    return Window{tpl, Zorvik::Data::MappedRead{
                           Zorvik::Data::Read{"bench", bases, features, features,
                                              Zorvik::Data::SNR{10, 7, 5, 12}, "Q3-D9"},
                           Zorvik::Data::StrandType::FORWARD, 0, length, true, true}};
}

std::unique_ptr<ModelConfig> Q3D9()
{
    return ModelRegistry()
        .at(ModelName{ModelOrigin::Compiled, ModelForm::Snr, "Q3-D9"})
        ->Create(Zorvik::Data::SNR{10, 7, 5, 12});
}

/// Times FillAlphaBeta of the read against the template, with the refills
/// and the cells the bands used.
void TimeFills(benchmark::State& state, const Template& tpl,
               const Zorvik::Data::MappedRead& read)
{
    const auto recursor = tpl.CreateRecursor(read, 25.0);
    const size_t rows = read.Seq.size() + 1;
    ScaledMatrix alpha{rows, tpl.Length() + 1, ScaledMatrix::FORWARD};
    ScaledMatrix beta{rows, tpl.Length() + 1, ScaledMatrix::REVERSE};
    int refills = 0;
    for (auto _ : state) {
        alpha.Reset(rows, tpl.Length() + 1);
        beta.Reset(rows, tpl.Length() + 1);
        refills = recursor->FillAlphaBeta(tpl, alpha, beta, 1e-4);
        benchmark::DoNotOptimize(beta.Get(0, 0));
    }
    state.counters["fills/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["refills"] = refills;
    state.counters["usedCells"] = static_cast<double>(alpha.UsedEntries() + beta.UsedEntries());
}

void BM_FillAlphaBeta(benchmark::State& state)
{
    const Window window = MakeWindow(static_cast<size_t>(state.range(0)));
    TimeFills(state, Template{window.Template, Q3D9()}, window.Read);
}
BENCHMARK(BM_FillAlphaBeta)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_EvaluatorMemory(benchmark::State& state)
{
    const Window window = MakeWindow(static_cast<size_t>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        EvaluatorImpl evaluator{std::make_unique<Template>(window.Template, Q3D9()), window.Read,
                                25.0};
        bytes = (evaluator.Alpha().AllocatedEntries() + evaluator.Beta().AllocatedEntries()) *
                sizeof(double);
        benchmark::DoNotOptimize(evaluator.LL());
    }
    state.counters["matrixBytesPerRead"] = static_cast<double>(bytes);
    state.counters["denseBytes"] =
        2.0 * (window.Read.Seq.size() + 1) * (window.Template.size() + 1) * sizeof(double);
}
BENCHMARK(BM_EvaluatorMemory)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_SingleBaseMutationScore(benchmark::State& state)
{
    const Window window = MakeWindow(static_cast<size_t>(state.range(0)));
    EvaluatorImpl evaluator{std::make_unique<Template>(window.Template, Q3D9()), window.Read, 25.0};
    std::vector<Mutation> mutations;
    for (size_t i = 0; i < window.Template.size(); ++i) {
        mutations.push_back(Mutation::Substitution(i, 'A'));
        mutations.push_back(Mutation::Deletion(i, 1));
        mutations.push_back(Mutation::Insertion(i, 'C'));
    }
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(evaluator.LL(mutations[next]));
        next = next + 1 == mutations.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_SingleBaseMutationScore)->Arg(500);

// One chemistry of each compiled model.
const ModelName compiledModels[] = {
    ModelName{ModelOrigin::Compiled, ModelForm::Snr, "Q3-D9"},
    ModelName{ModelOrigin::Compiled, ModelForm::Marginal, "T/Q5-D5/beta"},
    ModelName{ModelOrigin::Compiled, ModelForm::PwSnrA, "T/Q5-D5.1"},
    ModelName{ModelOrigin::Compiled, ModelForm::PwSnr, "T/Q5-D5.2"},
    ModelName{ModelOrigin::Compiled, ModelForm::PwSnr, "T/Q6-D6/5.0"},
};

void BM_FillAlphaBetaPerModel(benchmark::State& state)
{
    const ModelName& name = compiledModels[state.range(0)];
    const Zorvik::Data::SNR snr{7, 11, 7, 10};
    Lcg rng;
    const std::string bases = RandomBases(rng, 500);
    const auto& creator = ModelRegistry().at(name);
    std::minstd_rand0 engine{42};
    const auto simulated = creator->Create(snr)->SimulateRead(&engine, bases, "bench");
    const Zorvik::Data::MappedRead read{simulated.first, Zorvik::Data::StrandType::FORWARD, 0,
                                        bases.size(), true, true};
    state.SetLabel(name.Chemistry + " read of " + std::to_string(read.Seq.size()));
    TimeFills(state, Template{bases, creator->Create(snr)}, read);
}
BENCHMARK(BM_FillAlphaBetaPerModel)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

/// Seconds spent in a scope, added to a total.
class ScopeTimer
{
public:
    explicit ScopeTimer(double* total) : total_{total}, start_{std::chrono::steady_clock::now()} {}
    ~ScopeTimer()
    {
        *total_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    double* total_;
    std::chrono::steady_clock::time_point start_;
};

/// An integrator that times its fills (adding a read, refilling every read
/// after applied mutations) apart from its mutation scoring.
class TimedIntegrator : public Integrator
{
public:
    using Integrator::Integrator;

    mutable double ScoringSeconds = 0.0;
    double FillSeconds = 0.0;
    size_t Fills = 0;

    double LL(const Mutation& mutation) const override
    {
        ScopeTimer timer{&ScoringSeconds};
        return Integrator::LL(mutation);
    }
    void ApplyMutation(const Mutation& mutation) override
    {
        ScopeTimer timer{&FillSeconds};
        Fills += ValidReads();
        Integrator::ApplyMutation(mutation);
    }
    void ApplyMutations(std::vector<Mutation>* mutations) override
    {
        ScopeTimer timer{&FillSeconds};
        Fills += ValidReads();
        Integrator::ApplyMutations(mutations);
    }
    EvaluatorState AddRead(const Zorvik::Data::MappedRead& read) override
    {
        ScopeTimer timer{&FillSeconds};
        ++Fills;
        return Integrator::AddRead(read);
    }

    /// Every read covers the whole window, so each VALID read refills once
    /// per application.
    size_t ValidReads() const
    {
        size_t valid = 0;
        for (auto state : States())
            valid += state == EvaluatorState::VALID;
        return valid;
    }
};

struct PolishWindowData
{
    std::string Truth;
    std::string Draft;
    std::vector<Zorvik::Data::MappedRead> Reads;
};

/// A 500-base truth, a draft with ten planted errors (substitutions,
/// insertions and deletions) and 20 reads simulated from the truth by the
/// named model, on alternating strands, placed on the whole draft.
PolishWindowData MakePolishWindow(const ModelName& name, const Zorvik::Data::SNR& snr)
{
    Lcg rng;
    PolishWindowData data;
    data.Truth = RandomBases(rng, 500);
    std::vector<Mutation> errors;
    for (size_t i = 0; i < 10; ++i) {
        const size_t at = 25 + 47 * i;
        const char other = data.Truth[at] == 'A' ? 'C' : 'A';
        if (i % 3 == 0) errors.push_back(Mutation::Substitution(at, other));
        if (i % 3 == 1) errors.push_back(Mutation::Insertion(at, other));
        if (i % 3 == 2) errors.push_back(Mutation::Deletion(at, 1));
    }
    data.Draft = ApplyMutations(data.Truth, &errors);
    std::minstd_rand0 engine{2024};
    const auto model = ModelRegistry().at(name)->Create(snr);
    for (size_t i = 0; i < 20; ++i) {
        const bool reverse = i % 2 == 1;
        auto read = model->SimulateRead(&engine, reverse ? ReverseComplement(data.Truth) : data.Truth,
                                        "sim/" + std::to_string(i))
                        .first;
        read.Model = name.Chemistry;
        data.Reads.emplace_back(read,
                                reverse ? Zorvik::Data::StrandType::REVERSE
                                        : Zorvik::Data::StrandType::FORWARD,
                                0, data.Draft.size(), true, true);
    }
    return data;
}

/// Polishes the window from its draft to converged quality values; with
/// `asTool`, computes the quality values as the polish tool does, clamped
/// and in full.
void PolishWindow(benchmark::State& state, const PolishWindowData& data, bool asTool)
{
    const ConsensusSettings settings;
    double total = 0.0;
    double fill = 0.0;
    double scoring = 0.0;
    size_t fills = 0;
    size_t matrixBytes = 0;
    size_t validReads = 0;
    bool converged = false;
    bool polishedToTruth = false;
    for (auto _ : state) {
        ScopeTimer window{&total};
        TimedIntegrator ai{data.Draft, IntegratorConfig{settings.MinZScore, 25.0}};
        for (const auto& read : data.Reads)
            ai.AddRead(read);
        converged = PolishWithMasking(ai, settings, false);
        if (asTool) benchmark::DoNotOptimize(ClampedConsensusQVs(ai));
        benchmark::DoNotOptimize(ConsensusQVs(ai));
        polishedToTruth = static_cast<std::string>(ai) == data.Truth;
        fill += ai.FillSeconds;
        scoring += ai.ScoringSeconds;
        fills += ai.Fills;
        validReads = ai.ValidReads();
        matrixBytes = 0;
        for (size_t i = 0; i < data.Reads.size(); ++i)
            matrixBytes += (ai.GetAlpha(i).AllocatedEntries() + ai.GetBeta(i).AllocatedEntries()) *
                           sizeof(double);
    }
    const double windows = static_cast<double>(state.iterations());
    state.counters["msPerWindow"] = 1e3 * total / windows;
    state.counters["fills/s"] = static_cast<double>(fills) / fill;
    state.counters["matrixBytesPerRead"] =
        static_cast<double>(matrixBytes) / static_cast<double>(validReads);
    state.counters["fillShare"] = fill / total;
    state.counters["scoringShare"] = scoring / total;
    state.counters["validReads"] = static_cast<double>(validReads);
    state.counters["converged"] = converged;
    state.counters["polishedToTruth"] = polishedToTruth;
}

const Zorvik::Data::SNR windowSnr{10, 7, 5, 12};

void BM_PolishWindow(benchmark::State& state)
{
    PolishWindow(state, MakePolishWindow(compiledModels[0], windowSnr), false);
}
BENCHMARK(BM_PolishWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PolishWindowAsTool(benchmark::State& state)
{
    PolishWindow(state, MakePolishWindow(compiledModels[0], windowSnr), true);
}
BENCHMARK(BM_PolishWindowAsTool)->Unit(benchmark::kMillisecond)->MinTime(2.0);

/// The same window with reads simulated by each compiled model, to compare
/// the models' costs and where their time goes.
void BM_PolishWindowPerModel(benchmark::State& state)
{
    const ModelName& name = compiledModels[state.range(0)];
    state.SetLabel(name.Chemistry);
    PolishWindow(state, MakePolishWindow(name, Zorvik::Data::SNR{7, 11, 7, 10}), false);
}
BENCHMARK(BM_PolishWindowPerModel)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
