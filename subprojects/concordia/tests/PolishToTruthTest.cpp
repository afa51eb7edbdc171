// Every compiled model polishes a damaged draft back to the template that
// its own simulator read, and its quality values tell right bases from a
// wrong one.

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "Integrator.h"
#include "Mutation.h"
#include "Polish.h"
#include "QualityValues.h"
#include "Sequence.h"

using namespace Zorvik::Consensus;
using namespace concordia_test;
using Zorvik::Data::StrandType;

namespace {

std::string RandomTemplate(std::minstd_rand0& engine, size_t length)
{
    std::string bases(length, 'A');
    for (auto& b : bases)
        b = "ACGT"[engine() % 4];
    return bases;
}

/// 20 reads of the template simulated by the model, every other one from the
/// reverse strand.
std::vector<Zorvik::Data::MappedRead> SimulatedReads(const CompiledModelCase& model,
                                                      const std::string& truth,
                                                      std::minstd_rand0& engine)
{
    const auto simulator = model.Create();
    std::vector<Zorvik::Data::MappedRead> reads;
    for (int n = 0; n < 20; ++n) {
        const bool reverse = n % 2 == 1;
        auto read = simulator
                        ->SimulateRead(&engine, reverse ? ReverseComplement(truth) : truth,
                                       "sim/" + std::to_string(n))
                        .first;
        read.Model = model.Chemistry;
        reads.emplace_back(read, reverse ? StrandType::REVERSE : StrandType::FORWARD, 0,
                           truth.size(), true, true);
    }
    return reads;
}

/// The truth with `count` single-base errors, well apart and away from the
/// ends.
std::string Damaged(const std::string& truth, size_t count, std::minstd_rand0& engine)
{
    std::vector<Mutation> errors;
    const size_t spacing = (truth.size() - 40) / count;
    for (size_t k = 0; k < count; ++k) {
        const size_t at = 20 + k * spacing + engine() % (spacing / 2);
        const char other = "ACGT"[(std::string("ACGT").find(truth[at]) + 1 + engine() % 3) % 4];
        switch (engine() % 3) {
            case 0:
                errors.push_back(Mutation::Substitution(at, other));
                break;
            case 1:
                errors.push_back(Mutation::Insertion(at, other));
                break;
            default:
                errors.push_back(Mutation::Deletion(at, 1));
        }
    }
    return ApplyMutations(truth, &errors);
}

/// Adds the reads, each spanning the whole template.
void AddReads(Integrator& ai, std::vector<Zorvik::Data::MappedRead> reads)
{
    for (auto& read : reads) {
        read.TemplateEnd = ai.TemplateLength();
        EXPECT_EQ(EvaluatorState::VALID, ai.AddRead(read)) << read.Model << " " << read.Name;
    }
}

}  // namespace

TEST(PolishToTruthTest, EveryModelPolishesItsOwnReadsBackToTheTruth)
{
    for (const auto& model : CompiledModels()) {
        std::minstd_rand0 engine{2718};
        const std::string truth = RandomTemplate(engine, 300 + engine() % 201);
        const std::string draft = Damaged(truth, 5 + engine() % 6, engine);
        const auto reads = SimulatedReads(model, truth, engine);
        ASSERT_NE(truth, draft);

        // As the polish tool runs it.
        Integrator ai{draft, IntegratorConfig{-3.4, 25.0}};
        AddReads(ai, reads);
        EXPECT_TRUE(PolishWithMasking(ai, ConsensusSettings{}, false)) << model.Chemistry;
        EXPECT_EQ(truth, std::string(ai)) << model.Chemistry;
        // Phred 20: each base of the polished consensus is right with a
        // chance of 99% or more.
        const auto qvs = ConsensusQualities(ai);
        ASSERT_EQ(truth.size(), qvs.size()) << model.Chemistry;
        EXPECT_GE(*std::min_element(qvs.begin(), qvs.end()), 20) << model.Chemistry;

        // One wrong base left in place gets phred 3 or less (wrong with a
        // chance of 50% or more).
        std::string wrong = truth;
        const size_t at = truth.size() / 2;
        wrong[at] = truth[at] == 'A' ? 'C' : 'A';
        Integrator unpolished{wrong, IntegratorConfig{-3.4, 25.0}};
        AddReads(unpolished, reads);
        const auto wrongQvs = ConsensusQualities(unpolished);
        EXPECT_LE(wrongQvs[at], 3) << model.Chemistry;
        EXPECT_GE(wrongQvs[at - 2], 20) << model.Chemistry;
    }
}
