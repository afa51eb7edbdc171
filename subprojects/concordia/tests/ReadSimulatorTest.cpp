/*
 * Checks each compiled model's read simulator against what it promises: the same seed gives the
 * same read, moves and read line up with the template, move and emission counts follow the model's
 * own probabilities, short and ambiguous templates work, and bad templates are refused. Each test
 * loops over Simulators() and draws from std::minstd_rand0 engines with fixed seeds, so every run
 * sees the same reads. The flags in each SimulatorCase turn on the checks that hold only for some
 * models.
 */
#include <cmath>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BaseCodes.h"
#include "EngineTestSupport.h"
#include "models/PulseWidthModel.h"
#include "models/Q3D9Model.h"
#include "models/ReadSimulator.h"
#include "models/T_Q5D5BetaModel.h"
#include "models/T_Q5D5v1Model.h"
#include "models/T_Q5D5v2Model.h"
#include "models/T_Q6D6v5Model.h"

using namespace Zorvik::Consensus;
using namespace concordia_test;
using Zorvik::Data::SNR;

namespace {

/// A compiled model with what its simulator promises.
struct SimulatorCase
{
    // Create() with no argument gives the simulator; Create(snr) gives a model at one read's drawn
    // ratios, used to rebuild the probabilities behind that read.
    CompiledModelCase Model;
    // Lo and Hi bound each channel's signal-to-noise draw: the first test replays the draws as
    // uniform_real_distribution(Lo[ch], Hi[ch]), and the second checks every simulated read lies
    // within them.
    SNR Lo;
    SNR Hi;
    /// Probability that a match in the context (a, b) emits the read base r
    /// (NCBI2na) with a pulse width w of 1, 2 or 3.
    std::function<double(uint8_t r, uint8_t w, uint8_t a, uint8_t b)> MatchPr;
    /// Whether a same-base insertion always repeats the next template base
    /// and an other-base insertion never does (single-base codes).
    bool InsertionsFollowTheNextBase;
    /// Whether an A or a G of pulse width 1 can be emitted.
    bool PurinesOfWidthOne;
};

/// A bases-only model's match emissions: pulse widths are uniform.
std::function<double(uint8_t, uint8_t, uint8_t, uint8_t)> BasesOnly(
    double (*matchEmissionPr)(uint8_t, uint8_t, uint8_t))
{
    // A bases-only model gives no pulse-width distribution, so each base's probability is split
    // evenly over widths 1, 2 and 3; e.g. 0.9 becomes 0.3 per width, and each width total in
    // StatisticsFollowTheModel expects a third of the matches.
    return [matchEmissionPr](uint8_t r, uint8_t, uint8_t a, uint8_t b) {
        return matchEmissionPr(r, a, b) / 3;
    };
}

// The tables are captured by reference, so they must outlive the returned function.
std::function<double(uint8_t, uint8_t, uint8_t, uint8_t)> PulseWidthMatchPr(
    const PulseWidthTables& tables)
{
    return [&tables](uint8_t r, uint8_t w, uint8_t a, uint8_t b) {
        // The emission index joins base and width as r + 4 * (w - 1): codes 0 to 3 for width 1, 4
        // to 7 for width 2, 8 to 11 for width 3; e.g. base 2 at width 3 gives 10.
        return PulseWidth::EmissionPr(tables, MoveType::MATCH, r + 4 * (w - 1), a, b);
    };
}

// The SNR range comes from the tables. zeroPattern sets the two flags in opposite ways: true
// checks insertions against the next template base and forbids an A or G of width 1, while false
// checks neither.
SimulatorCase PulseWidthCase(size_t model, const PulseWidthTables& tables, bool zeroPattern)
{
    return SimulatorCase{CompiledModels()[model], tables.SnrMin, tables.SnrMax,
                         PulseWidthMatchPr(tables),
                         zeroPattern, !zeroPattern};
}

// Built once on the first call. Entries 0 to 4 of CompiledModels() are paired with the named
// models' emission functions, so the two orders must agree.
const std::vector<SimulatorCase>& Simulators()
{
    static const std::vector<SimulatorCase> cases{
        {CompiledModels()[0], SNR{0, 0, 0, 0}, SNR{20, 19, 20, 20},
         BasesOnly(Q3D9NoCov::MatchEmissionPr), true, true},
        {CompiledModels()[1], SNR{4, 4, 4, 4}, SNR{10.65, 10.65, 10.65, 10.65},
         BasesOnly(T_Q5D5Beta::MatchEmissionPr), true, true},
        PulseWidthCase(2, T_Q5D5v1::Tables(), false),
        PulseWidthCase(3, T_Q5D5v2::Tables(), false),
        PulseWidthCase(4, T_Q6D6v5::Tables(), true),
    };
    return cases;
}

// 300 bases from a fixed seed, built once at static initialisation, so every test uses the same
// template.
const std::string tpl300 = [] {
    std::minstd_rand0 engine{2024};
    std::string bases(300, 'A');
    for (auto& b : bases)
        b = "ACGT"[engine() % 4];
    return bases;
}();

}  // namespace

// Two engines with the same seed must give the same bases, widths, IPDs and moves, so the
// simulator's draws depend only on the engine.
TEST(ReadSimulatorTest, ASeedReproducesTheReadExactly)
{
    for (const auto& c : Simulators()) {
        const auto model = c.Model.Create();
        std::minstd_rand0 first{77};
        std::minstd_rand0 second{77};
        const auto a = model->SimulateRead(&first, tpl300, "sim/1");
        const auto b = model->SimulateRead(&second, tpl300, "sim/1");
        EXPECT_EQ(a.first.Seq, b.first.Seq) << c.Model.Chemistry;
        EXPECT_EQ(a.first.PW, b.first.PW) << c.Model.Chemistry;
        EXPECT_EQ(a.first.IPD, b.first.IPD) << c.Model.Chemistry;
        EXPECT_EQ(a.second, b.second) << c.Model.Chemistry;
        // The engines compare equal only if both have made the same number of draws.
        EXPECT_EQ(first, second) << c.Model.Chemistry;
        EXPECT_EQ("sim/1", a.first.Name);
        EXPECT_EQ("simulate", a.first.Model);

        // The ratios are the first draws, channel by channel.
        std::minstd_rand0 replay{77};
        for (size_t ch = 0; ch < 4; ++ch)
            EXPECT_EQ(std::uniform_real_distribution<double>(c.Lo[ch], c.Hi[ch])(replay),
                      a.first.SignalToNoise[ch])
                << c.Model.Chemistry << " channel " << ch;

        // A different seed must change a 300-base read.
        std::minstd_rand0 other{78};
        EXPECT_NE(a.first.Seq, model->SimulateRead(&other, tpl300, "sim/1").first.Seq);
    }
}

// Walks the moves with two cursors. A deletion consumes a template base only, an insertion
// consumes a read base only, and a match consumes both; at the end both cursors must be used up.
TEST(ReadSimulatorTest, MovesAndReadFollowTheTemplate)
{
    for (const auto& c : Simulators()) {
        const auto model = c.Model.Create();
        std::minstd_rand0 engine{5};
        for (int n = 0; n < 10; ++n) {
            const auto sim = model->SimulateRead(&engine, tpl300, "r");
            const auto& read = sim.first;
            const auto& moves = sim.second;
            const std::string where = c.Model.Chemistry + " read " + std::to_string(n);
            ASSERT_FALSE(moves.empty()) << where;
            // A read always opens with a match.
            EXPECT_EQ(MoveType::MATCH, moves.front()) << where;
            size_t i = 0;  // the next template position
            size_t k = 0;  // the next read base
            for (const MoveType move : moves) {
                // This is checked before every move, insertions included, so no move may come
                // after the last template base.
                ASSERT_LT(i, tpl300.size()) << where;
                if (move == MoveType::DELETION) {
                    ++i;
                    continue;
                }
                ASSERT_LT(k, read.Seq.size()) << where;
                const char base = read.Seq[k];
                // i is the next template base not yet consumed, the one an insertion is compared
                // with.
                if (c.InsertionsFollowTheNextBase && move == MoveType::SAME_BASE_INSERT) {
                    EXPECT_EQ(tpl300[i], base) << where;
                }
                if (c.InsertionsFollowTheNextBase && move == MoveType::OTHER_BASE_INSERT) {
                    EXPECT_NE(tpl300[i], base) << where;
                }
                EXPECT_NE(std::string::npos, std::string("ACGT").find(base)) << where;
                EXPECT_GE(read.PW[k], 1) << where;
                EXPECT_LE(read.PW[k], 3) << where;
                EXPECT_GE(read.IPD[k], 1) << where;
                EXPECT_LE(read.IPD[k], 5) << where;
                if (!c.PurinesOfWidthOne && (base == 'A' || base == 'G')) {
                    EXPECT_GE(read.PW[k], 2) << where;
                }
                ++k;
                // Only a match advances the template here; a deletion already advanced it above.
                if (move == MoveType::MATCH) ++i;
            }
            // Every template base is consumed exactly once, by a match or a deletion.
            EXPECT_EQ(tpl300.size(), i) << where;
            EXPECT_EQ(read.Seq.size(), k) << where;
            for (size_t ch = 0; ch < 4; ++ch) {
                EXPECT_GE(read.SignalToNoise[ch], c.Lo[ch]) << where;
                EXPECT_LE(read.SignalToNoise[ch], c.Hi[ch]) << where;
            }
        }
    }
}

// Observed move and emission counts of a few thousand simulated bases
// against the expectations from the model's own probabilities.
TEST(ReadSimulatorTest, StatisticsFollowTheModel)
{
    // Each step after the first adds the move probabilities of the previous template position to
    // expected and adds 1 for the chosen move to observed. The totals must agree within a count
    // tolerance.
    for (const auto& c : Simulators()) {
        const auto model = c.Model.Create();
        std::minstd_rand0 engine{11};
        double expected[4] = {0, 0, 0, 0};
        double observed[4] = {0, 0, 0, 0};
        double expectedMismatches = 0;
        double observedMismatches = 0;
        double expectedWidths[3] = {0, 0, 0};
        double observedWidths[3] = {0, 0, 0};
        double steps = 0;
        for (int n = 0; n < 15; ++n) {
            const auto sim = model->SimulateRead(&engine, tpl300, "r");
            // The positions come from a model at this read's own drawn ratios, so they hold the
            // probabilities the simulator sampled from.
            const auto positions =
                c.Model.Create(sim.first.SignalToNoise)->MakeTemplatePositions(tpl300);
            size_t i = 0;
            size_t k = 0;
            for (const MoveType move : sim.second) {
                // The first move has no preceding position and is always a match, so it is left
                // out of the move counts.
                if (i > 0) {
                    const TemplatePosition& p = positions[i - 1];
                    expected[0] += p.Match;
                    expected[1] += p.SameBaseInsert;
                    expected[2] += p.OtherBaseInsert;
                    expected[3] += p.Deletion;
                    // observed is indexed by the move's numeric value, so expected[0..3] must
                    // follow the order of MoveType's values.
                    observed[static_cast<size_t>(move)] += 1;
                    steps += 1;
                }
                if (move == MoveType::MATCH) {
                    const uint8_t a = i == 0 ? 1 : positions[i - 1].BaseCode;
                    const uint8_t b = positions[i].BaseCode;
                    for (uint8_t w = 1; w <= 3; ++w) {
                        for (uint8_t r = 0; r < 4; ++r) {
                            // Summed over the 12 base-and-width outcomes: per width into
                            // expectedWidths, and, for read bases unlike the template base, into
                            // expectedMismatches.
                            const double p = c.MatchPr(r, w, a, b);
                            expectedWidths[w - 1] += p;
                            // b is an NCBI4na code; it is converted before comparing with the
                            // NCBI2na read code r.
                            if (r != NCBI4naToNCBI2na(b)) expectedMismatches += p;
                        }
                    }
                    // Compared at read k and template i before either cursor moves.
                    observedMismatches += sim.first.Seq[k] != tpl300[i];
                    observedWidths[sim.first.PW[k] - 1] += 1;
                }
                if (move != MoveType::DELETION) ++k;
                if (move == MoveType::MATCH || move == MoveType::DELETION) ++i;
            }
        }
        // 15 reads of about 300 steps each; fewer steps would make the bounds below too loose to
        // mean much.
        ASSERT_GT(steps, 4000) << c.Model.Chemistry;
        // The tolerance is five Poisson standard deviations plus 5; e.g. an expected count of 400
        // allows 5 * 20 + 5 = 105 either way.
        for (size_t m = 0; m < 4; ++m)
            EXPECT_NEAR(expected[m], observed[m], 5 * std::sqrt(expected[m]) + 5)
                << c.Model.Chemistry << " move " << m;
        EXPECT_NEAR(expectedMismatches, observedMismatches, 5 * std::sqrt(expectedMismatches) + 5)
            << c.Model.Chemistry;
        for (size_t w = 0; w < 3; ++w)
            EXPECT_NEAR(expectedWidths[w], observedWidths[w], 5 * std::sqrt(expectedWidths[w]) + 5)
                << c.Model.Chemistry << " pulse width " << w + 1;
    }
}

// A one-base template must always give exactly one matched base, and a template of N bases must
// still give only A, C, G and T.
TEST(ReadSimulatorTest, ShortAndAmbiguousTemplates)
{
    for (const auto& c : Simulators()) {
        const auto model = c.Model.Create();
        std::minstd_rand0 engine{3};
        for (int n = 0; n < 20; ++n) {
            const auto one = model->SimulateRead(&engine, "G", "r");
            EXPECT_EQ(1u, one.first.Seq.size()) << c.Model.Chemistry;
            EXPECT_EQ(std::vector<MoveType>{MoveType::MATCH}, one.second) << c.Model.Chemistry;
        }
        const auto ambiguous = model->SimulateRead(&engine, "NNNNNNNNNNNN", "r");
        EXPECT_FALSE(ambiguous.first.Seq.empty()) << c.Model.Chemistry;
        EXPECT_EQ(std::string::npos, ambiguous.first.Seq.find_first_not_of("ACGT"))
            << c.Model.Chemistry;
    }
}

// The letter position in the message is zero-based, and the ordinal is the character's ASCII code.
TEST(ReadSimulatorTest, EmptyTemplatesAndBadLettersAreRefused)
{
    for (const auto& c : Simulators()) {
        const auto model = c.Model.Create();
        std::minstd_rand0 engine{1};
        try {
            model->SimulateRead(&engine, "", "r");
            FAIL() << c.Model.Chemistry;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ("Cannot pass empty template to the Simulator!", e.what());
        }
        try {
            model->SimulateRead(&engine, "AX", "r");
            FAIL() << c.Model.Chemistry;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ("invalid character ('X', ordinal 88) in template at position 1!",
                         e.what());
        }
    }
}

// In NCBI4na, context 1, 2 means a preceding A and a next base C. Same-base insertions must
// therefore emit C, and other-base insertions spread 600 draws over A, G and T, about 200 each.
TEST(ReadSimulatorTest, Q3D9Emissions)
{
    std::minstd_rand0 engine{9};
    // Same-base insertions repeat the next base; other-base insertions pick
    // one of the other three.
    int other[4] = {0, 0, 0, 0};
    for (int n = 0; n < 600; ++n) {
        EXPECT_EQ('C', Q3D9NoCov::SampleEmission(&engine, MoveType::SAME_BASE_INSERT, 1, 2).Base);
        const auto e = Q3D9NoCov::SampleEmission(&engine, MoveType::OTHER_BASE_INSERT, 1, 2);
        other[ReadBaseToNCBI2na(e.Base)] += 1;
    }
    EXPECT_EQ(0, other[1]);
    for (int b : {0, 2, 3})
        EXPECT_NEAR(200, other[b], 50) << b;
    // A deletion emits no base, so sampling one is refused.
    EXPECT_THROW(Q3D9NoCov::SampleEmission(&engine, MoveType::DELETION, 1, 2),
                 std::invalid_argument);

    // TemplatePositionsForSnr draws the ratios the same way Simulate starts, so same-seed engines
    // agree on the T channel. It returns one position per template base, and an empty template
    // gives no positions rather than an exception.
    std::minstd_rand0 drawn{4};
    std::minstd_rand0 replay{4};
    const auto positions = Q3D9NoCov::TemplatePositionsForSnr(&drawn, "ACGT");
    EXPECT_EQ(Q3D9NoCov::Simulate(&replay, "ACGT", "r").first.SignalToNoise.T,
              positions.first.T);
    EXPECT_EQ(4u, positions.second.size());
    EXPECT_TRUE(Q3D9NoCov::TemplatePositionsForSnr(&drawn, "").second.empty());
}
