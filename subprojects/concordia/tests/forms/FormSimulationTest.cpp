/*
 * Tests `SimulateRead` of each form loaded under a chemB chemistry. The checks are reproducibility
 * from a seed, agreement between the read and its move list, the bounds of the drawn values,
 * ranges of one value or inverted ranges, and one-base, empty and invalid templates. `KnownModel`
 * registers a form's known parameters once per process and creates a model at fixed ratios.
 * `LoadedCreator` writes modified parameters under a new chemistry name and returns the registered
 * creator, or null when the load fails.
 */
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ModelFormFactory.h"
#include "ModelRegistry.h"
#include "forms/FormTestSupport.h"

using namespace Zorvik::Consensus;
using namespace concordia_test;

namespace {

// Every test except the range tests loops over all four forms; the range tests skip Marginal,
// whose files carry no ranges.
const std::vector<ModelForm> allForms{ModelForm::Marginal, ModelForm::Snr, ModelForm::PwSnrA,
                                      ModelForm::PwSnr};

/// The model of the form's known parameters, loaded under chemB.
std::unique_ptr<ModelConfig> KnownModel(ModelForm form)
{
    // The chemB name keeps these registrations apart from registrations under any other chemistry
    // name.
    const std::string chemistry = "chemB-" + ModelFormToString(form);
    const ModelName name{ModelOrigin::FromFile, form, chemistry};
    // The registry lasts for the process, so the file is written and loaded only on the first call
    // for each form.
    if (ModelRegistry().count(name) == 0) {
        const TempDir folder;
        const std::string path =
            folder.Write("m.json", ModelFile(KnownParameters(form), chemistry).dump());
        EXPECT_TRUE(ModelFormFactory::LoadModelFromFile(path, ModelOrigin::FromFile));
    }
    // These are the same ratios that `FormRead` uses by default.
    return ModelRegistry().at(name)->Create(Zorvik::Data::SNR{10, 7, 5, 12});
}

// Mixes short homopolymers (AAA, CCC, GGG, TTT) with varied sequence, so both kinds of insertion
// context occur.
const std::string tpl = "GATTACAGCCGTAGGATCAATCGGTACCATGACTTGCAAGAAACCCGGGTTT";

/// The creator of a model file with these parameters, loaded under the
/// chemistry; null when the file does not load.
const ModelCreator* LoadedCreator(ModelForm form, const FormParameters& p,
                                  const std::string& chemistry)
{
    const TempDir folder;
    const std::string path = folder.Write("m.json", ModelFile(p, chemistry).dump());
    // Loads without checking the registry, so each caller passes a chemistry name not used before
    // (chemF-, chemI- per form).
    if (!ModelFormFactory::LoadModelFromFile(path, ModelOrigin::FromFile)) return nullptr;
    return ModelRegistry().at(ModelName{ModelOrigin::FromFile, form, chemistry}).get();
}


}  // namespace

TEST(FormSimulationTest, ASeedReproducesTheRead)
{
    for (const ModelForm form : allForms) {
        const auto model = KnownModel(form);
        std::minstd_rand0 first{42};
        std::minstd_rand0 again{42};
        std::minstd_rand0 other{43};
        const auto a = model->SimulateRead(&first, tpl, "sim/1");
        const auto b = model->SimulateRead(&again, tpl, "sim/1");
        const auto c = model->SimulateRead(&other, tpl, "sim/1");
        const std::string name = ModelFormToString(form);
        EXPECT_EQ(a.first.Seq, b.first.Seq) << name;
        EXPECT_EQ(a.first.PW, b.first.PW) << name;
        EXPECT_EQ(a.first.IPD, b.first.IPD) << name;
        EXPECT_EQ(a.first.SignalToNoise.G, b.first.SignalToNoise.G) << name;
        EXPECT_EQ(a.second, b.second) << name;
        // The second seed must change the sequence or the drawn A ratio; joining the two lets a
        // difference in either one pass.
        EXPECT_NE(a.first.Seq + std::to_string(a.first.SignalToNoise.A),
                  c.first.Seq + std::to_string(c.first.SignalToNoise.A))
            << name;
        // After equal reads, both engines must also have drawn the same number of values.
        EXPECT_EQ(first(), again()) << name;  // both engines advanced alike
    }
}

TEST(FormSimulationTest, ReadsFollowTheirMoves)
{
    for (const ModelForm form : allForms) {
        const auto model = KnownModel(form);
        const FormParameters p = KnownParameters(form);
        const std::string name = ModelFormToString(form);
        std::minstd_rand0 engine{7};
        // One engine serves all 20 reads, so each read starts where the previous one left the
        // engine.
        for (int n = 0; n < 20; ++n) {
            const auto simulated = model->SimulateRead(&engine, tpl, "sim/" + std::to_string(n));
            const auto& read = simulated.first;
            const auto& moves = simulated.second;
            EXPECT_EQ("sim/" + std::to_string(n), read.Name);
            EXPECT_EQ("simulate", read.Model);
            ASSERT_FALSE(moves.empty());
            // A walk begins with a match.
            EXPECT_EQ(MoveType::MATCH, moves.front()) << name;
            size_t emitted = 0;
            size_t advanced = 0;
            // Every move but a deletion emits one read base, and only matches and deletions
            // advance along the template; so the count of advances equals the template length.
            for (const MoveType m : moves) {
                if (m != MoveType::DELETION) ++emitted;
                if (m == MoveType::MATCH || m == MoveType::DELETION) ++advanced;
            }
            EXPECT_EQ(emitted, read.Seq.size()) << name;
            EXPECT_EQ(tpl.size(), advanced) << name;
            for (size_t i = 0; i < read.Seq.size(); ++i) {
                // Simulated bases are only A, C, G or T, with pulse widths in [1, 3] and IPDs in
                // [1, 5].
                EXPECT_NE(std::string::npos, std::string{"ACGT"}.find(read.Seq[i]));
                EXPECT_GE(read.PW[i], 1);
                EXPECT_LE(read.PW[i], 3);
                EXPECT_GE(read.IPD[i], 1);
                EXPECT_LE(read.IPD[i], 5);
            }
            for (size_t channel = 0; channel < 4; ++channel) {
                const size_t range = form == ModelForm::PwSnrA ? 0 : channel;
                // Marginal draws from fixed bounds of 0 to 20 (19 for channel 1); PwSnrA uses
                // channel 0's range for every channel.
                const double lo = form == ModelForm::Marginal ? 0 : p.Ranges[range][0];
                const double hi =
                    form == ModelForm::Marginal ? (channel == 1 ? 19 : 20) : p.Ranges[range][1];
                EXPECT_GE(read.SignalToNoise[channel], lo) << name;
                EXPECT_LE(read.SignalToNoise[channel], hi) << name;
            }
        }
    }
}

// A range whose ends are equal fixes that channel: every simulated read
// carries exactly the value, and the model clamps any ratio to it.
TEST(FormSimulationTest, ARangeOfOneValueFixesItsChannel)
{
    for (const ModelForm form : {ModelForm::Snr, ModelForm::PwSnrA, ModelForm::PwSnr}) {
        FormParameters p = KnownParameters(form);
        // PwSnrA's single range is stored at channel 0; the other forms fix channel 2 (G).
        const size_t fixed = form == ModelForm::PwSnrA ? 0 : 2;
        p.Ranges[fixed][0] = p.Ranges[fixed][1] = 6.25;
        const std::string chemistry = "chemF-" + ModelFormToString(form);
        const ModelCreator* creator = LoadedCreator(form, p, chemistry);
        ASSERT_NE(nullptr, creator) << chemistry;
        Zorvik::Data::SNR snr{10, 7, 5, 12};
        const auto model = creator->Create(snr);
        // A model made directly at 6.25 is the reference: the given ratio 5 must clamp to exactly
        // this value.
        snr[fixed] = 6.25;
        const auto atFixed = creator->Create(snr);
        const auto positions = model->MakeTemplatePositions(tpl);
        const auto expected = atFixed->MakeTemplatePositions(tpl);
        for (size_t i = 0; i < tpl.size(); ++i) {
            EXPECT_EQ(expected[i].Match, positions[i].Match) << chemistry << " " << i;
            EXPECT_EQ(expected[i].Deletion, positions[i].Deletion) << chemistry << " " << i;
        }
        std::minstd_rand0 engine{5};
        for (int n = 0; n < 5; ++n) {
            const auto read = model->SimulateRead(&engine, tpl, "sim").first;
            // The drawn ratio must be exactly 6.25 for every read. PwSnrA shares its one range
            // across all channels, so channel 0 is fixed as well.
            EXPECT_EQ(6.25, read.SignalToNoise[2]) << chemistry;
            if (form == ModelForm::PwSnrA) EXPECT_EQ(6.25, read.SignalToNoise[0]) << chemistry;
        }
    }
}

// A range whose minimum lies above its maximum loads; the model clamps every
// ratio of the channel to the minimum, and simulation, which would draw from
// the range, fails before it draws anything.
TEST(FormSimulationTest, AnInvertedRangeClampsToItsMinimumAndCannotBeSimulated)
{
    for (const ModelForm form : {ModelForm::Snr, ModelForm::PwSnrA, ModelForm::PwSnr}) {
        FormParameters p = KnownParameters(form);
        const size_t channel = form == ModelForm::PwSnrA ? 0 : 2;
        // An inverted range: minimum 9 above maximum 4.
        p.Ranges[channel][0] = 9;
        p.Ranges[channel][1] = 4;
        const std::string chemistry = "chemI-" + ModelFormToString(form);
        const ModelCreator* creator = LoadedCreator(form, p, chemistry);
        ASSERT_NE(nullptr, creator) << chemistry;
        Zorvik::Data::SNR atMinimum{10, 7, 5, 12};
        atMinimum[channel] = 9;
        const auto expected = creator->Create(atMinimum)->MakeTemplatePositions(tpl);
        // Clamping is max(min, min(ratio, max)), so every ratio gives 9. For example, 2 gives
        // max(9, 2) = 9 and 30 gives max(9, 4) = 9.
        for (const double ratio : {2.0, 6.0, 9.0, 30.0}) {
            Zorvik::Data::SNR snr{10, 7, 5, 12};
            snr[channel] = ratio;
            const auto positions = creator->Create(snr)->MakeTemplatePositions(tpl);
            for (size_t i = 0; i < tpl.size(); ++i)
                EXPECT_EQ(expected[i].Match, positions[i].Match) << chemistry << " " << ratio;
        }

        std::minstd_rand0 engine{5};
        // The copy lets the test show, through the check after the throw, that no value was drawn
        // before the failure.
        const std::minstd_rand0 before = engine;
        try {
            creator->Create(atMinimum)->SimulateRead(&engine, tpl, "sim");
            ADD_FAILURE() << chemistry;
        } catch (const std::invalid_argument& e) {
            // The message names the channel's letter and both ends of its range.
            EXPECT_EQ(std::string{"cannot simulate a read: the signal-to-noise range of channel "} +
                          "ACGT"[channel] + " has its minimum 9 above its maximum 4",
                      e.what());
        }
        EXPECT_TRUE(before == engine) << chemistry;
    }
}

TEST(FormSimulationTest, OneBaseTemplatesAndErrors)
{
    for (const ModelForm form : allForms) {
        const auto model = KnownModel(form);
        std::minstd_rand0 engine{3};
        // A one-base template gives a single match and a single read base.
        const auto one = model->SimulateRead(&engine, "C", "one");
        EXPECT_EQ(1u, one.first.Seq.size());
        EXPECT_EQ(std::vector<MoveType>{MoveType::MATCH}, one.second);
        try {
            // An empty template throws before anything is simulated, with this exact message.
            model->SimulateRead(&engine, "", "none");
            ADD_FAILURE();
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ("Cannot pass empty template to the Simulator!", e.what());
        }
        // U is not a template base, so simulation on this template must throw.
        EXPECT_THROW(model->SimulateRead(&engine, "ACUT", "bad"), std::invalid_argument);
    }
}
