// What the consensus engine alone reaches from N reads (not a benchmark):
//
//   polish_ceiling [TRIALS] [LENGTH]
//
// For each N, TRIALS random templates of LENGTH bases (defaults 100 and 500)
// are read N times by the T/Q7-D7/5.0 model's own simulator (every other read
// from the reverse strand, each spanning the template and pinned at both
// ends), a draft with about 1 % errors is polished from them as polish
// polishes a window, and the errors left against the template are counted.
// A polish window with N reads cannot be expected to do better. For every
// window left wrong the template is also scored: when the reads never score
// it above the polished bases, the errors are the reads' own ambiguity under
// the model, not a search that stopped short.

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Integrator.h"
#include "ModelConfig.h"
#include "ModelFactory.h"
#include "Polish.h"
#include "Sequence.h"
#include "TranscriptAccuracy.h"
#include "window/WindowConsensusSettings.h"

namespace {

using namespace Zorvik;
using namespace Zorvik::Consensus;

const char* const kChemistry = "T/Q7-D7/5.0";

std::string RandomBases(std::minstd_rand0& engine, size_t length)
{
    std::string bases(length, 'A');
    for (auto& b : bases)
        b = "ACGT"[engine() % 4];
    return bases;
}

/// The template with about one base in a hundred deleted and one in a
/// hundred followed by a random extra base.
std::string Draft(std::minstd_rand0& engine, const std::string& truth)
{
    std::string draft;
    for (const char base : truth) {
        const auto roll = engine() % 100;
        if (roll == 0) continue;
        draft += base;
        if (roll == 1) draft += "ACGT"[engine() % 4];
    }
    return draft;
}

/// The integrator of polish's windows over tpl with the reads, each made to
/// span tpl.
std::unique_ptr<Integrator> WithReads(const std::string& tpl, std::vector<Data::MappedRead> reads)
{
    const WindowConsensusSettings settings;
    auto integrator = std::make_unique<Integrator>(tpl, IntegratorConfig{settings.MinZScore, 25.0});
    for (auto& read : reads) {
        read.TemplateEnd = tpl.size();
        integrator->AddRead(read);
    }
    return integrator;
}

}  // namespace

int main(int argc, char* argv[])
{
    const int trials = argc > 1 ? std::stoi(argv[1]) : 100;
    const size_t length = argc > 2 ? std::stoul(argv[2]) : 500;
    const auto model = ModelFactory::Create(kChemistry, Data::SNR{8, 8, 8, 8});
    std::printf("%5s %9s %11s %8s %13s %13s %12s\n", "reads", "draft_QV", "polished_QV", "errors",
                "not_converged", "wrong_windows", "truth_higher");
    for (const int n : {3, 4, 6, 8, 10, 12, 15, 20, 30}) {
        std::minstd_rand0 engine{static_cast<uint32_t>(1000 + n)};
        int64_t draftErrors = 0;
        int64_t errors = 0;
        int notConverged = 0;
        int wrongWindows = 0;
        int truthHigher = 0;
        for (int t = 0; t < trials; ++t) {
            const std::string truth = RandomBases(engine, length);
            std::vector<Data::MappedRead> reads;
            for (int i = 0; i < n; ++i) {
                const bool reverse = i % 2 == 1;
                auto read = model->SimulateRead(&engine, reverse ? ReverseComplement(truth) : truth,
                                                "read/" + std::to_string(i))
                                .first;
                read.Model = kChemistry;
                reads.emplace_back(read, reverse ? Data::StrandType::REVERSE : Data::StrandType::FORWARD, 0,
                                   length, true, true);
            }
            const std::string draft = Draft(engine, truth);
            draftErrors += TranscriptAccuracy::Compare(truth, draft).Errors;
            const auto polished = WithReads(draft, reads);
            bool converged = false;
            try {
                converged = PolishWithMasking(*polished, WindowConsensusSettings{}, false);
            } catch (const std::exception&) {
            }
            notConverged += !converged;
            const int64_t left = TranscriptAccuracy::Compare(truth, std::string(*polished)).Errors;
            errors += left;
            if (left == 0) continue;
            ++wrongWindows;
            truthHigher += WithReads(truth, reads)->LL() > polished->LL();
        }
        const int64_t bases = int64_t(trials) * int64_t(length);
        std::printf("%5d %9.1f %11.1f %8lld %13d %13d %12d\n", n, TranscriptAccuracy::Qv(draftErrors, bases),
                    TranscriptAccuracy::Qv(errors, bases), static_cast<long long>(errors), notConverged,
                    wrongWindows, truthHigher);
    }
    return 0;
}
