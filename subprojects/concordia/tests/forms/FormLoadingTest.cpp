/*
 * Tests model-file loading. It covers the per-form checks made when a file loads, numbers kept
 * exactly as written even above 1, refusal of a second file for the same chemistry and form,
 * lenient and strict directory walks, how `ModelFormCreatorImpl` translates load errors, and
 * one-time form registration. `ModelRegistry()` is shared by all tests in the process. For that
 * reason every loaded file uses its own chemistry name, so that no case is refused merely as a
 * duplicate of an earlier one. `FailingCreator` lets a test choose, through a static function,
 * which exception its Load throws.
 */
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/property_tree/exceptions.hpp>
#include <gtest/gtest.h>

#include "CapturedLog.h"
#include "ModelError.h"
#include "ModelFactory.h"
#include "ModelFormFactory.h"
#include "ModelRegistry.h"
#include "forms/FormRegistration.h"
#include "forms/FormTestSupport.h"

using namespace Zorvik::Consensus;
using namespace concordia_test;
using nlohmann::json;

namespace {

/// Writes the model file and loads it with origin FromFile.
bool Load(const json& file)
{
    // The temporary folder lasts only for this call, so the loader must finish reading the file
    // before Load returns.
    const TempDir folder;
    return ModelFormFactory::LoadModelFromFile(folder.Write("model.json", file.dump()),
                                               ModelOrigin::FromFile);
}

/// The known model file of a form under a chemistry of its own.
json Known(ModelForm form, const std::string& chemistry)
{
    return ModelFile(KnownParameters(form), chemistry);
}

/// The file with one number's text replaced, for values JSON cannot hold.
std::string WithText(json file, const std::string& key, const std::string& text)
{
    // JSON cannot write 1e999 or NaN. So a marker number is stored, the text is dumped, and the
    // marker's 8 characters are replaced with the raw text. This relies on "123456.5" appearing
    // nowhere else in the dump, because `find` takes its first occurrence.
    file[key] = 123456.5;
    std::string dumped = file.dump();
    dumped.replace(dumped.find("123456.5"), 8, text);
    return dumped;
}

/// A creator whose Load fails with the given exception.
struct FailingCreator : public ModelCreator
{
    // Each test sets `failure` before calling LoadCreator. Being static, it is state shared by
    // every FailingCreator.
    static std::function<void()> failure;
    void Load(const boost::property_tree::ptree&) { failure(); }
    // Create is never reached in these tests, because every Load throws first.
    std::unique_ptr<ModelConfig> Create(const Zorvik::Data::SNR&) const override { return nullptr; }
};
std::function<void()> FailingCreator::failure;

}  // namespace

TEST(FormLoadingTest, ModelFilesAreCheckedWhenTheyLoad)
{
    struct Case
    {
        std::string What;
        ModelForm Form;
        std::function<void(json&)> Change;
        bool Loads;
    };
    // Accepted: transition rows that do not sum to 1, numbers written as strings, an 8-member
    // object in place of the 8-row array, extra keys, probabilities above 1, and SNR ranges with
    // min >= max. Refused: wrong versions, missing keys, wrong shapes, text/bool/null/list in
    // place of numbers, any negative probability, a rate outside (0, 1), and contexts with no
    // insertion or with neither match nor deletion.
    const std::vector<Case> cases{
        {"known Marginal", ModelForm::Marginal, [](json&) {}, true},
        {"known Snr", ModelForm::Snr, [](json&) {}, true},
        {"known PwSnrA", ModelForm::PwSnrA, [](json&) {}, true},
        {"known PwSnr", ModelForm::PwSnr, [](json&) {}, true},
        {"transition rows need not sum to 1", ModelForm::Marginal,
         [](json& j) { j["TransitionParameters"][2] = {0.5, 0.1, 0.1, 0.1}; }, true},
        {"a number written as a string", ModelForm::Marginal,
         [](json& j) { j["EmissionParameters"][0][0][0] = "0.5"; }, true},
        {"an object with 8 members for 8 rows", ModelForm::Marginal,
         [](json& j) {
             json rows = json::object();
             for (size_t k = 0; k < 8; ++k)
                 rows["row" + std::to_string(k)] = j["TransitionParameters"][k];
             j["TransitionParameters"] = rows;
         },
         true},
        {"other keys are ignored", ModelForm::PwSnr, [](json& j) { j["Comment"] = {1, 2}; }, true},
        {"bad version", ModelForm::Marginal, [](json& j) { j["ConsensusModelVersion"] = "2.3.0"; },
         false},
        {"no version", ModelForm::Marginal, [](json& j) { j.erase("ConsensusModelVersion"); },
         false},
        {"no chemistry", ModelForm::Snr, [](json& j) { j.erase("ChemistryName"); }, false},
        {"unknown form", ModelForm::Snr, [](json& j) { j["ModelForm"] = "Quantum"; }, false},
        {"a move with 7 rows", ModelForm::Marginal,
         [](json& j) { j["EmissionParameters"][1].erase(7); }, false},
        {"two moves", ModelForm::Marginal, [](json& j) { j["EmissionParameters"].erase(2); },
         false},
        {"a transition row of 3", ModelForm::Marginal,
         [](json& j) { j["TransitionParameters"][5].erase(3); }, false},
        {"PwSnrA with four range numbers", ModelForm::PwSnrA,
         [](json& j) { j["SnrRanges"] = {3, 13, 3, 13}; }, false},
        {"PwSnr with one range pair", ModelForm::PwSnr, [](json& j) { j["SnrRanges"] = {3, 13}; },
         false},
        {"Snr with one range pair", ModelForm::Snr, [](json& j) { j["SnrRanges"] = {3, 13}; },
         false},
        {"11 outcomes", ModelForm::PwSnr, [](json& j) { j["EmissionParameters"][0][3].erase(11); },
         false},
        {"15 transition contexts", ModelForm::PwSnrA,
         [](json& j) { j["TransitionParameters"].erase(15); }, false},
        {"no transitions (Marginal)", ModelForm::Marginal,
         [](json& j) { j.erase("TransitionParameters"); }, false},
        {"no transitions (Snr)", ModelForm::Snr, [](json& j) { j.erase("TransitionParameters"); },
         false},
        {"no emissions (PwSnr)", ModelForm::PwSnr, [](json& j) { j.erase("EmissionParameters"); },
         false},
        {"no rate", ModelForm::Snr, [](json& j) { j.erase("SubstitutionRate"); }, false},
        {"text", ModelForm::Marginal, [](json& j) { j["EmissionParameters"][0][0][0] = "abc"; },
         false},
        {"true", ModelForm::PwSnr, [](json& j) { j["TransitionParameters"][0][0][0] = true; },
         false},
        {"null", ModelForm::Snr, [](json& j) { j["SubstitutionRate"] = nullptr; }, false},
        {"a list for a number", ModelForm::Snr,
         [](json& j) { j["SubstitutionRate"] = {0.01}; }, false},
        {"NaN as text", ModelForm::PwSnrA, [](json& j) { j["SnrRanges"][1] = "NaN"; }, false},
        {"infinity as text", ModelForm::Marginal,
         [](json& j) { j["TransitionParameters"][0][0] = "inf"; }, false},
        {"emission above 1", ModelForm::Marginal,
         [](json& j) { j["EmissionParameters"][2][4][1] = 1.2; }, true},
        {"emission above 1 (PwSnr)", ModelForm::PwSnr,
         [](json& j) { j["EmissionParameters"][0][5][3] = 2.5; }, true},
        {"emission below 0", ModelForm::PwSnr,
         [](json& j) { j["EmissionParameters"][1][9][10] = -0.1; }, false},
        {"transition probability above 1", ModelForm::Marginal,
         [](json& j) { j["TransitionParameters"][7][3] = 1.5; }, true},
        {"negative transition probability", ModelForm::Marginal,
         [](json& j) { j["TransitionParameters"][1][2] = -0.01; }, false},
        {"rate above 1", ModelForm::Snr, [](json& j) { j["SubstitutionRate"] = 1.5; }, false},
        {"rate 0: no logarithm for the counter weight", ModelForm::Snr,
         [](json& j) { j["SubstitutionRate"] = 0; }, false},
        {"rate 1", ModelForm::Snr, [](json& j) { j["SubstitutionRate"] = 1; }, false},
        {"range min = max", ModelForm::PwSnrA, [](json& j) { j["SnrRanges"] = {5, 5}; }, true},
        {"range min = max (Snr)", ModelForm::Snr, [](json& j) { j["SnrRanges"][3] = {8, 8}; },
         true},
        {"range min > max", ModelForm::PwSnr, [](json& j) { j["SnrRanges"][2] = {9, 4}; }, true},
        {"range min > max (Snr)", ModelForm::Snr, [](json& j) { j["SnrRanges"][0] = {9, 4}; },
         true},
        {"range min > max (PwSnrA)", ModelForm::PwSnrA, [](json& j) { j["SnrRanges"] = {9, 4}; },
         true},
        {"no insertion in a context: the counter weight is 0/0", ModelForm::Marginal,
         [](json& j) { j["TransitionParameters"][3] = {0.9, 0, 0, 0.1}; }, false},
        {"neither match nor deletion in a context", ModelForm::Marginal,
         [](json& j) { j["TransitionParameters"][6] = {0, 0.5, 0.5, 0}; }, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // The chemistry name "chemC-<i>" is different for each case, so the registry never sees a
        // duplicate here.
        json file = Known(c.Form, "chemC-" + std::to_string(i));
        c.Change(file);
        EXPECT_EQ(c.Loads, Load(file)) << c.What;
    }

    // Numbers beyond a double, and bare NaN (not JSON at all).
    const TempDir folder;
    // 1e999 and -1e400 overflow a double, and bare NaN is not JSON at all; each must be refused.
    // The chemistry name embeds the text, so each name is distinct.
    for (const auto& text : {std::string{"1e999"}, std::string{"-1e400"}, std::string{"NaN"}}) {
        const std::string chemistry = "chemD" + text;
        const std::string file =
            WithText(Known(ModelForm::Snr, chemistry), "SubstitutionRate", text);
        EXPECT_FALSE(ModelFormFactory::LoadModelFromFile(folder.Write("m.json", file),
                                                         ModelOrigin::FromFile))
            << text;
    }
}

// Probabilities above 1 are no reason to refuse a file: they are kept and
// used as the file gives them.
TEST(FormLoadingTest, ProbabilitiesAboveOneAreUsedAsTheyStand)
{
    json file = Known(ModelForm::Marginal, "chemG-above-one");
    // Context 7: this base differs from the next, which is T; moves in order
    // MATCH, SAME_BASE_INSERT, OTHER_BASE_INSERT, DELETION.
    file["TransitionParameters"][7] = {0.5, 0.25, 0.25, 1.5};
    ASSERT_TRUE(Load(file));
    const auto& creator =
        ModelRegistry().at(ModelName{ModelOrigin::FromFile, ModelForm::Marginal, "chemG-above-one"});
    // Template "AT" puts A before a different base, T, so position 0 uses context 7.
    const auto positions = creator->Create(Zorvik::Data::SNR{8, 8, 8, 8})->MakeTemplatePositions("AT");
    ASSERT_EQ(2u, positions.size());
    EXPECT_EQ(0.5, positions[0].Match);
    EXPECT_EQ(0.25, positions[0].SameBaseInsert);
    EXPECT_EQ(0.25, positions[0].OtherBaseInsert);
    EXPECT_EQ(1.5, positions[0].Deletion);
}

TEST(FormLoadingTest, ASecondFileOfTheSameChemistryAndFormIsRefused)
{
    json first = Known(ModelForm::Snr, "chemE");
    json second = first;
    second["SubstitutionRate"] = 0.2;
    EXPECT_TRUE(Load(first));
    // The second file differs only in its rate, yet it is refused because the chemistry and form
    // already exist.
    EXPECT_FALSE(Load(second));
    json otherForm = Known(ModelForm::Marginal, "chemE");
    // The same chemistry with a different form is a separate registry entry.
    EXPECT_TRUE(Load(otherForm));

    // The registry keeps the first: rate 0.02, so a one-base read of its
    // template base has likelihood 0.98.
    const auto& kept = ModelRegistry().at(ModelName{"chemE::Snr::FromFile"});
    // The tolerance is tight enough to tell 0.98 apart from the refused file's 0.8.
    EXPECT_NEAR(std::log(0.98),
                OnePositionLL(kept->Create({8, 8, 8, 8}), 'C', FormRead("C", "chemE")), 1e-12);
}

TEST(FormLoadingTest, AFolderWithGoodAndBrokenFiles)
{
    const TempDir folder;
    json badVersion = Known(ModelForm::Marginal, "chemF-2");
    badVersion["ConsensusModelVersion"] = "2.0.0";
    json wrongShape = Known(ModelForm::PwSnr, "chemF-4");
    wrongShape["EmissionParameters"][0].erase(0);
    json missingKey = Known(ModelForm::Snr, "chemF-5");
    missingKey.erase("SnrRanges");
    json nonNumber = Known(ModelForm::PwSnrA, "chemF-6");
    nonNumber["TransitionParameters"][3][1][2] = "x";
    // Listed in name order: 1, 2, ..., 9.
    folder.Write("1-marginal.json", Known(ModelForm::Marginal, "chemF-1").dump());
    folder.Write("2-bad-version.json", badVersion.dump());
    folder.Write("3-snr.json", Known(ModelForm::Snr, "chemF-3").dump());
    folder.Write("4-wrong-shape.json", wrongShape.dump());
    folder.Write("5-missing-key.json", missingKey.dump());
    folder.Write("6-non-number.json", nonNumber.dump());
    folder.Write("7-nan.json",
                 WithText(Known(ModelForm::Snr, "chemF-7"), "SubstitutionRate", "NaN"));
    folder.Write("8-duplicate.json", Known(ModelForm::Marginal, "chemF-1").dump());
    folder.Write("9-pwsnr.json", Known(ModelForm::PwSnr, "chemF-9").dump());
    folder.Write("notes.txt", "not a model");
    // The upper-case extension is not treated as a model file, and its model must not be
    // registered.
    folder.Write("upper.JSON", Known(ModelForm::PwSnrA, "chemF-upper").dump());
    // A directory whose name ends in .json must not stop the walk.
    std::filesystem::create_directory(folder.File("sub.json"));

    CapturedLog log{Zorvik::Logging::LogLevel::WARN};
    // With the third argument false, each bad file is logged as a warning and skipped. The result
    // is (true, 3) for files 1, 3 and 9, even though six files failed.
    const auto loaded =
        ModelFactory::LoadModelDirectory(folder.Path(), ModelOrigin::FromFile, false);
    const std::string warnings = log.Text();

    EXPECT_TRUE(loaded.first);
    EXPECT_EQ(3u, loaded.second);
    for (const auto* name : {"chemF-1::Marginal::FromFile", "chemF-3::Snr::FromFile",
                             "chemF-9::PwSnr::FromFile"})
        EXPECT_EQ(1u, ModelRegistry().count(ModelName{name})) << name;
    for (const auto* name : {"chemF-2::Marginal::FromFile", "chemF-4::PwSnr::FromFile",
                             "chemF-5::Snr::FromFile", "chemF-6::PwSnrA::FromFile",
                             "chemF-7::Snr::FromFile", "chemF-upper::PwSnrA::FromFile"})
        EXPECT_EQ(0u, ModelRegistry().count(ModelName{name})) << name;
    for (const auto* file : {"2-bad-version", "4-wrong-shape", "5-missing-key", "6-non-number",
                             "7-nan", "8-duplicate"})
        EXPECT_NE(std::string::npos, warnings.find(std::string{file} + ".json")) << file;
    // Files that load produce no warning.
    EXPECT_EQ(std::string::npos, warnings.find("3-snr.json"));

    // A strict walk stops at the first failing file (keeping what it
    // loaded before it) and reports no success.
    const TempDir strict;
    strict.Write("a.json", Known(ModelForm::Marginal, "chemG-a").dump());
    strict.Write("b.json", wrongShape.dump());
    strict.Write("c.json", Known(ModelForm::Marginal, "chemG-c").dump());
    // The strict walk returns (false, 0) even though a.json was registered before b.json failed.
    // The count therefore does not report what was kept.
    EXPECT_EQ(std::make_pair(false, size_t{0}),
              ModelFactory::LoadModelDirectory(strict.Path(), ModelOrigin::Bundled, true));
    EXPECT_EQ(1u, ModelRegistry().count(ModelName{"chemG-a::Marginal::Bundled"}));
    EXPECT_EQ(0u, ModelRegistry().count(ModelName{"chemG-c::Marginal::Bundled"}));
}

TEST(FormLoadingTest, FormCreatorsReportEveryLoadErrorAsMalformed)
{
    const ModelFormCreatorImpl<FailingCreator> creator;
    namespace pt = boost::property_tree;
    // FailingCreator ignores the tree, so an empty one is enough.
    const pt::ptree tree;
    // Size errors, missing-path errors and conversion errors from Load all become
    // MalformedModelFile with the message "malformed model!".
    const std::vector<std::function<void()>> malformed{
        [] { throw std::invalid_argument("bad size (2D)"); },
        [] { throw pt::ptree_bad_path("No such node", pt::ptree::path_type{"x"}); },
        [] { throw pt::ptree_bad_data("conversion", std::string{"abc"}); },
    };
    for (const auto& failure : malformed) {
        FailingCreator::failure = failure;
        try {
            creator.LoadCreator(tree);
            ADD_FAILURE();
        } catch (const Zorvik::Exception::MalformedModelFile& e) {
            EXPECT_STREQ("malformed model!", e.what());
        }
    }
    // Out-of-memory is not a malformed file, so bad_alloc passes through untranslated.
    FailingCreator::failure = [] { throw std::bad_alloc{}; };
    EXPECT_THROW(creator.LoadCreator(tree), std::bad_alloc);
}

TEST(FormLoadingTest, EachFormRegistersOnce)
{
    // Calling RegisterModels a second time must not throw, so repeated registration is tolerated.
    EXPECT_NO_THROW(RegisterModels());
    EXPECT_NO_THROW(RegisterModels());
    ModelFormCreatorImpl<FailingCreator> other;
    for (const ModelForm form :
         {ModelForm::Marginal, ModelForm::Snr, ModelForm::PwSnrA, ModelForm::PwSnr})
        EXPECT_FALSE(ModelFormFactory::Register(form, &other));
    try {
        // A FormRegistration for a taken form throws instead of returning false.
        const FormRegistration<FailingCreator> again{ModelForm::PwSnrA};
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("duplicate model form inserted into form factory!", e.what());
    }
}
