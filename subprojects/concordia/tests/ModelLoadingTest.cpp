// Model files, folder walks, the chemistry bundle and model resolution.
//
// The model files are files of the four real forms; each carries a "rate"
// that a test reads back from the model (see ModelJson), so it can tell
// which file won.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include "CapturedLog.h"
#include "FakeModel.h"
#include "FreshProcess.h"
#include "ModelError.h"
#include "ModelFactory.h"
#include "ModelFormFactory.h"
#include "ModelRegistry.h"
#include "TempDir.h"
#include "forms/FormTestSupport.h"

using namespace Zorvik::Consensus;
using Zorvik::Data::SNR;
using concordia_test::CapturedLog;
using concordia_test::Checks;
using concordia_test::InFreshProcess;

namespace {

// The SNR passed to every Create; FakeCreator ignores it.
const SNR snr{10, 7, 5, 12};

/// The creator a fake model file yields; it remembers its rate so a test
/// can tell which file won.
class FakeCreator : public ModelCreator
{
public:
    explicit FakeCreator(double rate) : Rate{rate} {}
    // Ignores the SNR and returns a FakeModel, so IsFake can spot the result by its type.
    std::unique_ptr<ModelConfig> Create(const SNR&) const override
    {
        return std::make_unique<concordia_test::FakeModel>();
    }
    // Read back only through RegisteredRate's dynamic_cast.
    const double Rate;
};

/// A model file of the form whose rate (the text of a JSON value) is the
/// probability that a read "A" of pulse width 1 has on the template "A":
/// the substitution rate r of an Snr file gives 1 - r, so that file gets
/// 1 - rate for r; the other forms take the rate as the match emission of
/// that base in the context (A, A). The rest are the forms' known
/// parameters.
std::string ModelJson(const std::string& chemistry, ModelForm form, const std::string& rate = "0.5",
                      const std::string& version = "3.0.0")
{
    using namespace concordia_test;
    // Starts from the form's known parameters and plants the marker 123456.5 where the rate goes.
    // After dumping, the marker's 8 characters are replaced by the rate text as given, so a test
    // can write values a JSON number could not carry, such as true, "NaN" or 1e999.
    nlohmann::json file = ModelFile(KnownParameters(form), chemistry);
    file["ConsensusModelVersion"] = version;
    const double placeholder = 123456.5;
    if (form == ModelForm::Snr)
        file["SubstitutionRate"] = placeholder;
    else
        file["EmissionParameters"][0][0][0] = placeholder;
    std::string value = rate;
    // An Snr file stores a substitution rate, so a rate strictly between 0 and 1 is flipped: 0.25
    // is written as 0.750000 and "0.25" as "0.750000", keeping the quotes, and the file then reads
    // back as 0.25.
    if (form == ModelForm::Snr) {
        const bool quoted = rate.size() > 1 && rate.front() == '"';
        const std::string bare = quoted ? rate.substr(1, rate.size() - 2) : rate;
        char* end = nullptr;
        const double r = std::strtod(bare.c_str(), &end);
        // end must reach the end of the string, so text that is not wholly a number (abc, true)
        // passes through unflipped; so do values outside (0,1) such as NaN, -inf or 1e999.
        if (*end == '\0' && r > 0 && r < 1) {
            const std::string flipped = std::to_string(1.0 - r);
            value = quoted ? '"' + flipped + '"' : flipped;
        }
    }
    std::string text = file.dump();
    return text.replace(text.find("123456.5"), 8, value);
}

/// A model file as ModelJson writes it, changed.
std::string Changed(const std::string& text, const std::function<void(nlohmann::json&)>& change)
{
    // Parses the text, lets the lambda edit it, and dumps it again, so the result is well-formed
    // JSON whatever the rate text spliced in.
    nlohmann::json file = nlohmann::json::parse(text);
    change(file);
    return file.dump();
}

/// The probability of a read "A" on the template "A" under the model,
/// rounded to 9 decimals; 0.5 for the files ModelJson writes by default.
double ReadRate(std::unique_ptr<ModelConfig> model)
{
    // The log-likelihood of a read "A" on the template base 'A'; exp turns it into a probability.
    const double ll = concordia_test::OnePositionLL(std::move(model), 'A',
                                                    concordia_test::FormRead("A", "any"));
    // Rounding to 9 decimals lets 0.5 and 0.25 compare exactly despite floating-point error in the
    // model's arithmetic.
    return std::round(std::exp(ll) * 1e9) / 1e9;
}

/// The rate of the registered model (see ModelJson), or -1 when the name
/// is not registered.
double RegisteredRate(const ModelName& name)
{
    const auto& registry = ModelRegistry();
    const auto found = registry.find(name);
    if (found == registry.end()) return -1.0;
    // A FakeCreator reports its Rate without building anything; any other creator builds a model,
    // and that model is measured.
    const auto* fake = dynamic_cast<const FakeCreator*>(found->second.get());
    return fake != nullptr ? fake->Rate : ReadRate(found->second->Create(snr));
}

ModelName FromFile(const std::string& chemistry, ModelForm form = ModelForm::Snr)
{
    // The name a model file gets when it is loaded with the FromFile origin; the form defaults to
    // Snr.
    return ModelName{ModelOrigin::FromFile, form, chemistry};
}

/// A model registered by a test: a FakeCreator's, or one of a default
/// model file (whose rate is 0.5; the compiled models give a read of its
/// template base far more).
bool IsFake(std::unique_ptr<ModelConfig> model)
{
    // A model other than a FakeModel counts as fake only if it reads back exactly 0.5.
    if (dynamic_cast<const concordia_test::FakeModel*>(model.get()) != nullptr) return true;
    return ReadRate(std::move(model)) == 0.5;
}

/// A request for the chemistry fails with the error of the bundle.
void BundleFails(Checks& check, const std::string& chemistry,
                 const std::string& bundle)
{
    try {
        // check(false) records a failure if Create returns instead of throwing.
        ModelFactory::Create(chemistry, snr);
        check(false, "no error");
    } catch (const Zorvik::Exception::ModelError& e) {
        // The message must name the bundle folder itself, not the quill folder inside it.
        check(std::string{e.what()} == "unable to load quill model updates from: " + bundle,
              e.what());
    }
}

/// Writes a bundle folder with its "quill" model folder and points the
/// bundle variable at it.
std::string MakeBundle(const TempDir& dir,
                       const std::vector<std::pair<std::string, std::string>>& files)
{
    // The model files sit in a "quill" folder inside the bundle folder.
    std::filesystem::create_directory(dir.File("quill"));
    for (const auto& file : files)
        dir.Write("quill/" + file.first, file.second);
    // Overwrites any earlier value; the bundle tests call this before their process's first
    // Create.
    setenv("VANT_CHEMISTRY_BUNDLE_DIR", dir.Path().c_str(), 1);
    return dir.Path();
}

}  // namespace

TEST(ModelLoadingTest, GoodAndBrokenModelFiles)
{
    const TempDir dir;
    struct Case
    {
        std::string Label;
        std::string Content;
        bool Loads;
    };
    // The base for the cases that change a valid Snr file one key at a time.
    const std::string snrFile = ModelJson("file/changed", ModelForm::Snr);
    // Each file loads or fails as a whole. A version older than 3.0.0 or one given as a number, a
    // missing key, a lower-case form name, or a rate that is not a finite number in range all
    // fail; a rate written as a JSON string is accepted.
    const std::vector<Case> cases{
        {"good", ModelJson("file/good", ModelForm::Snr), true},
        {"rate as a JSON string", ModelJson("file/string", ModelForm::Snr, "\"0.25\""), true},
        {"older version", ModelJson("file/old", ModelForm::Snr, "0.5", "2.0.0"), false},
        {"version as a number",
         Changed(snrFile, [](nlohmann::json& j) { j["ConsensusModelVersion"] = 3.0; }), false},
        {"no version",
         Changed(snrFile, [](nlohmann::json& j) { j.erase("ConsensusModelVersion"); }), false},
        {"no chemistry", Changed(snrFile, [](nlohmann::json& j) { j.erase("ChemistryName"); }),
         false},
        {"no form", Changed(snrFile, [](nlohmann::json& j) { j.erase("ModelForm"); }), false},
        {"form in lower case",
         Changed(ModelJson("file/lc", ModelForm::PwSnr),
                 [](nlohmann::json& j) { j["ModelForm"] = "pwsnr"; }),
         false},
        {"form's key missing",
         Changed(snrFile, [](nlohmann::json& j) { j.erase("SubstitutionRate"); }), false},
        {"not a number", ModelJson("file/abc", ModelForm::Snr, "\"abc\""), false},
        {"true", ModelJson("file/true", ModelForm::Snr, "true"), false},
        {"NaN", ModelJson("file/nan", ModelForm::Snr, "\"NaN\""), false},
        {"infinite", ModelJson("file/inf", ModelForm::Snr, "\"-inf\""), false},
        {"out of range", ModelJson("file/big", ModelForm::Snr, "1e999"), false},
        {"NaN in another parameter",
         Changed(ModelJson("file/nan2", ModelForm::Snr),
                 [](nlohmann::json& j) { j["Table"] = {{0.5, 0.5}, {"nan", 1}}; }),
         false},
        {"an extra key nested 60 levels deep",
         Changed(ModelJson("file/nested", ModelForm::Snr),
                 [](nlohmann::json& j) {
                     // Sixty levels of nested arrays under an unknown key are accepted.
                     nlohmann::json nested = 1;
                     for (int level = 0; level < 60; ++level)
                         nested = nlohmann::json::array({nested});
                     j["Extra"] = nested;
                     // A string of 100,000 '[' characters is text, not nesting, so it must not
                     // trip the depth limit.
                     j["Note"] = std::string(100000, '[');
                 }),
         true},
        {"brackets after an escaped quote inside a string",
         Changed(ModelJson("file/escaped", ModelForm::Snr),
                 [](nlohmann::json& j) { j["Note"] = "\\\"" + std::string(100, '{') + "\\"; }),
         true},
        {"nested 100,000 levels deep",
         "{\"ConsensusModelVersion\": \"3.0.0\", \"Extra\": " + std::string(100000, '[') +
             std::string(100000, ']') + "}",
         false},
        {"not JSON", "{\"ConsensusModelVersion\": \"3.0.0\",", false},
        {"empty", "", false},
    };
    // Each case gets its own file, m0.json, m1.json and so on, and LoadModelFromFile reports
    // success as a bool.
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string path = dir.Write("m" + std::to_string(i) + ".json", cases[i].Content);
        EXPECT_EQ(cases[i].Loads, ModelFormFactory::LoadModelFromFile(path, ModelOrigin::FromFile))
            << cases[i].Label;
    }
    // Loaded files are registered under their ChemistryName with the FromFile origin; the string
    // rate reads back as 0.25, and the NaN file left nothing registered.
    EXPECT_EQ(0.5, RegisteredRate(FromFile("file/good")));
    EXPECT_EQ(0.25, RegisteredRate(FromFile("file/string")));
    EXPECT_EQ(-1.0, RegisteredRate(FromFile("file/nan")));
    // A missing file fails, and so does handing LoadModelFile a folder.
    EXPECT_FALSE(ModelFormFactory::LoadModelFromFile(dir.File("missing.json"), ModelOrigin::FromFile));
    EXPECT_FALSE(ModelFactory::LoadModelFile(dir.Path(), ModelOrigin::FromFile));
}

// A file nested too deep is refused as soon as the nesting shows, after no
// more of the file than the JSON reader itself would have read. The file is
// a pipe here, so what the loader reads is what the writer could write.
TEST(ModelLoadingTest, AFileNestedTooDeepIsRefusedWithoutReadingItToTheEnd)
{
    const TempDir dir;
    const std::string pipe = dir.File("deep.json");
    // A FIFO: the writer's open blocks until the loader opens it for reading, and the loader can
    // read only what the writer has sent.
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    // 32 MiB of '[' after the header, far more than the loader should ever read.
    constexpr size_t Total = size_t{32} << 20;
    size_t written = 0;
    // With SIGPIPE ignored, a write after the loader has closed the pipe returns an error instead
    // of ending the process; the old handler is restored afterwards.
    const auto ignored = signal(SIGPIPE, SIG_IGN);
    std::thread writer{[&pipe, &written] {
        const int fd = open(pipe.c_str(), O_WRONLY);
        const std::string text = "{\"ConsensusModelVersion\": \"3.0.0\", \"Extra\": " +
                                 std::string(Total, '[');
        while (written < text.size()) {
            const ssize_t n = write(fd, text.data() + written, text.size() - written);
            if (n <= 0) break;  // the reader is gone
            written += static_cast<size_t>(n);
        }
        close(fd);
    }};
    EXPECT_FALSE(ModelFormFactory::LoadModelFromFile(pipe, ModelOrigin::FromFile));
    // Joined only after the load returns, because until then the writer may still be blocked in
    // write.
    writer.join();
    signal(SIGPIPE, ignored);
    // Less than 1 MiB written means the loader stopped early; the pipe's buffer bounds how far the
    // writer can get ahead of the reader.
    EXPECT_LT(written, size_t{1} << 20);
}

TEST(ModelLoadingTest, ASecondModelOfAChemistryAndFormIsRefused)
{
    const TempDir dir;
    // Same chemistry and form but different rates, so the registered rate shows which file won.
    const std::string first = dir.Write("first.json", ModelJson("dup/chem", ModelForm::PwSnr, "0.1"));
    const std::string second = dir.Write("second.json", ModelJson("dup/chem", ModelForm::PwSnr, "0.2"));
    const std::string other = dir.Write("other.json", ModelJson("dup/chem", ModelForm::Snr, "0.3"));
    EXPECT_TRUE(ModelFactory::LoadModelFile(first, ModelOrigin::FromFile));
    // The second file with the same name is refused, and the first one, with rate 0.1, stays.
    EXPECT_FALSE(ModelFactory::LoadModelFile(second, ModelOrigin::FromFile));
    EXPECT_EQ(0.1, RegisteredRate(FromFile("dup/chem", ModelForm::PwSnr)));
    // Another form, or another origin, is another name.
    EXPECT_TRUE(ModelFactory::LoadModelFile(other, ModelOrigin::FromFile));
    // The same file under the Bundled origin is a new name, so it loads.
    EXPECT_TRUE(ModelFactory::LoadModelFile(second, ModelOrigin::Bundled));
    EXPECT_EQ(0.2, RegisteredRate(ModelName{ModelOrigin::Bundled, ModelForm::PwSnr, "dup/chem"}));
}

TEST(ModelLoadingTest, AFolderWalkLoadsOnlyJsonFiles)
{
    const TempDir dir;
    dir.Write("model.json", ModelJson("walk/one", ModelForm::Marginal));
    dir.Write("notes.txt", ModelJson("walk/txt", ModelForm::Marginal));
    dir.Write("capital.JSON", ModelJson("walk/capital", ModelForm::Marginal));
    std::filesystem::create_directory(dir.File("folder.json"));
    // Only lower-case ".json" regular files load: the .txt file, the .JSON file and the folder
    // named folder.json are skipped, so the count is 1. The pair holds success and the number of
    // files loaded.
    EXPECT_EQ(std::make_pair(true, size_t{1}),
              ModelFactory::LoadModelDirectory(dir.Path(), ModelOrigin::FromFile, true));
    EXPECT_EQ(0.5, RegisteredRate(FromFile("walk/one", ModelForm::Marginal)));
    EXPECT_EQ(-1.0, RegisteredRate(FromFile("walk/txt", ModelForm::Marginal)));
    EXPECT_EQ(-1.0, RegisteredRate(FromFile("walk/capital", ModelForm::Marginal)));

    const TempDir empty;
    EXPECT_EQ(std::make_pair(true, size_t{0}),
              ModelFactory::LoadModelDirectory(empty.Path(), ModelOrigin::FromFile, true));
    // A missing path, or a plain file, is not a folder, so the walk fails with nothing loaded; an
    // empty folder succeeds with 0.
    EXPECT_EQ(std::make_pair(false, size_t{0}),
              ModelFactory::LoadModelDirectory(empty.File("missing"), ModelOrigin::FromFile, false));
    EXPECT_EQ(std::make_pair(false, size_t{0}),
              ModelFactory::LoadModelDirectory(dir.File("notes.txt"), ModelOrigin::FromFile, false));
}

// Which file of a chemistry and form wins depends on the names only.
TEST(ModelLoadingTest, AFolderWalkGoesByName)
{
    const TempDir dir;
    // Written in another order than their names.
    const std::vector<std::pair<std::string, std::string>> files{
        {"d.json", "0.4"}, {"b.json", "0.2"}, {"c.json", "0.3"}, {"a.json", "0.1"}};
    for (const auto& f : files)
        dir.Write(f.first, ModelJson("order/chem", ModelForm::PwSnrA, f.second));
    // Captures WARN messages so the test can see which files were rejected.
    CapturedLog log{Zorvik::Logging::LogLevel::WARN};
    EXPECT_EQ(std::make_pair(true, size_t{1}),
              ModelFactory::LoadModelDirectory(dir.Path(), ModelOrigin::FromFile, false));
    const std::string warnings = log.Text();
    // a.json comes first by name and wins with 0.1; the other three are refused as duplicates, and
    // each is named in a warning.
    EXPECT_EQ(0.1, RegisteredRate(FromFile("order/chem", ModelForm::PwSnrA)));
    for (const char* name : {"b.json", "c.json", "d.json"})
        EXPECT_NE(std::string::npos, warnings.find(dir.File(name))) << warnings;
    EXPECT_EQ(std::string::npos, warnings.find(dir.File("a.json"))) << warnings;
}

TEST(ModelLoadingTest, ALenientWalkSkipsFailingFilesAndAStrictOneStops)
{
    // Both passes share the process-wide registry, which refuses a second model under the same
    // name, so the tag keeps their chemistry names apart.
    for (bool strict : {false, true}) {
        const std::string tag = strict ? "strict/" : "lenient/";
        const TempDir dir;
        dir.Write("a.json", ModelJson(tag + "a", ModelForm::Snr));
        // b.json has an older version and c.json is a link to a file that does not exist; both
        // fail to load.
        dir.Write("b.json", ModelJson(tag + "b", ModelForm::Snr, "0.5", "1.0.0"));
        std::filesystem::create_symlink(dir.File("gone.json"), dir.File("c.json"));
        dir.Write("d.json", ModelJson(tag + "d", ModelForm::Snr));
        CapturedLog log{Zorvik::Logging::LogLevel::WARN};
        const auto result = ModelFactory::LoadModelDirectory(dir.Path(), ModelOrigin::FromFile, strict);
        const std::string warnings = log.Text();
        // What loaded before the failing file stays loaded.
        EXPECT_EQ(0.5, RegisteredRate(FromFile(tag + "a"))) << tag;
        if (strict) {
            // A strict walk stops at b.json and reports false with 0, even though a.json stays
            // loaded; d.json is never reached and b.json gets no warning.
            EXPECT_EQ(std::make_pair(false, size_t{0}), result);
            EXPECT_EQ(-1.0, RegisteredRate(FromFile(tag + "d")));
            EXPECT_EQ(std::string::npos, warnings.find("b.json"));
        } else {
            // A lenient walk logs a warning naming each failing file and loads the two good ones.
            EXPECT_EQ(std::make_pair(true, size_t{2}), result);
            EXPECT_EQ(0.5, RegisteredRate(FromFile(tag + "d")));
            EXPECT_NE(std::string::npos, warnings.find("WARN")) << warnings;
            EXPECT_NE(std::string::npos, warnings.find(dir.File("b.json"))) << warnings;
            EXPECT_NE(std::string::npos, warnings.find(dir.File("c.json"))) << warnings;
        }
    }
}

TEST(ModelLoadingTest, LoadModelsTakesAFileOrAFolder)
{
    const TempDir dir;
    const std::string file = dir.Write("single.json", ModelJson("models/single", ModelForm::Snr));
    const std::string broken = dir.Write("broken.json", "{");
    std::filesystem::create_directory(dir.File("folder"));
    dir.Write("folder/one.json", ModelJson("models/one", ModelForm::Snr));
    dir.Write("folder/two.json", ModelJson("models/two", ModelForm::Snr));
    dir.Write("folder/three.json", "not a model");
    // LoadModels returns how many models loaded: 1 for a single file, 0 for a broken one, 2 for
    // the folder since three.json is not a model, and 0 for a missing path.
    EXPECT_EQ(1u, ModelFactory::LoadModels(file));
    EXPECT_EQ(0u, ModelFactory::LoadModels(broken));
    EXPECT_EQ(2u, ModelFactory::LoadModels(dir.File("folder")));
    EXPECT_EQ(0u, ModelFactory::LoadModels(dir.File("missing")));
    EXPECT_EQ(0.5, RegisteredRate(FromFile("models/two")));
    // A bare chemistry resolves to the file-loaded model, which reads back as 0.5.
    EXPECT_TRUE(IsFake(ModelFactory::Create("models/single", snr)));
}

TEST(ModelLoadingTest, ResolutionPrefersFormsThenOrigins)
{
    // Registers a FakeCreator directly under a full name.
    const auto add = [](ModelOrigin origin, ModelForm form, const std::string& chemistry) {
        ASSERT_TRUE(ModelFactory::Register(ModelName{origin, form, chemistry},
                                           std::make_unique<FakeCreator>(1.0)));
    };
    // A compiled pulse-width model wins over a bundled model of a later form.
    add(ModelOrigin::Compiled, ModelForm::PwSnr, "res/a");
    add(ModelOrigin::Bundled, ModelForm::Snr, "res/a");
    add(ModelOrigin::FromFile, ModelForm::Marginal, "res/a");
    // Within a form, files named by a caller, then the bundle, then compiled.
    add(ModelOrigin::Compiled, ModelForm::Snr, "res/b");
    add(ModelOrigin::Bundled, ModelForm::Snr, "res/b");
    add(ModelOrigin::Bundled, ModelForm::PwSnrA, "res/c");
    add(ModelOrigin::FromFile, ModelForm::PwSnrA, "res/c");
    struct Case
    {
        std::string Request;
        std::optional<std::string> Resolved;
    };
    // Names read chemistry::Form::Origin. A bare chemistry takes the preferred form (here PwSnr
    // over Snr and Marginal), then that form's preferred origin; a chemistry with a form picks
    // that form's best origin, for example Bundled over Compiled for res/b and FromFile over
    // Bundled for res/c. A full name must match exactly; extra parts, unknown names and the empty
    // name resolve to nothing.
    for (const Case& c : std::vector<Case>{
             {"res/a", "res/a::PwSnr::Compiled"},
             {"res/a::Snr", "res/a::Snr::Bundled"},
             {"res/a::Marginal", "res/a::Marginal::FromFile"},
             {"res/a::PwSnrA", std::nullopt},
             {"res/b", "res/b::Snr::Bundled"},
             {"res/b::Snr::Compiled", "res/b::Snr::Compiled"},
             {"res/b::Snr::FromFile", std::nullopt},
             {"res/c", "res/c::PwSnrA::FromFile"},
             {"Q3-D9", "Q3-D9::Snr::Compiled"},
             {"Q3-D9::Snr", "Q3-D9::Snr::Compiled"},
             {"Q3-D9::Snr::Compiled::x", std::nullopt},
             {"unknown", std::nullopt},
             {"", std::nullopt},
         }) {
        EXPECT_EQ(c.Resolved, ModelFactory::Resolve(c.Request)) << c.Request;
    }
    // The wrong letter case in a form or origin throws ModelNamingError rather than resolving to
    // nothing.
    EXPECT_THROW(ModelFactory::Resolve("Q3-D9::snr"), Zorvik::Exception::ModelNamingError);
    EXPECT_THROW(ModelFactory::Resolve("Q3-D9::Snr::compiled"), Zorvik::Exception::ModelNamingError);
}

TEST(ModelLoadingTest, CreateBuildsTheResolvedModelOrSaysWhatIsMissing)
{
    // The bare chemistry gets the compiled model, not a fake.
    EXPECT_FALSE(IsFake(ModelFactory::Create("Q3-D9", snr)));
    EXPECT_NE(nullptr, ModelFactory::Create("Q3-D9::Snr::Compiled", snr));
    // An unregistered form, an extra part, an unknown name or the empty name throws
    // ChemistryNotFound, quoting the request as given.
    for (const std::string request : {"Q3-D9::PwSnr", "Q3-D9::Snr::Compiled::x", "nothing", ""}) {
        try {
            ModelFactory::Create(request, snr);
            ADD_FAILURE() << request;
        } catch (const Zorvik::Exception::ChemistryNotFound& e) {
            EXPECT_EQ("chemistry not found: '" + request + "'", std::string{e.what()});
        }
    }
    // Form names are matched with their case, so a wrong case is a naming error, not a missing
    // chemistry.
    EXPECT_THROW(ModelFactory::Create("Q3-D9::PWSNR", snr), Zorvik::Exception::ModelNamingError);

    const auto models = ModelFactory::SupportedModels();
    // Supported models are listed by full name, chemistries by bare name.
    EXPECT_EQ(1u, models.count("Q3-D9::Snr::Compiled"));
    EXPECT_EQ(1u, ModelFactory::SupportedChemistries().count("Q3-D9"));
}

TEST(ModelLoadingTest, AnOverrideServesEveryChemistry)
{
    ASSERT_TRUE(ModelFactory::Register(FromFile("override/chem"), std::make_unique<FakeCreator>(1)));
    // An override naming an unregistered model is refused.
    EXPECT_FALSE(ModelFactory::OverrideModel("override/none"));
    ASSERT_TRUE(ModelFactory::OverrideModel("override/chem"));
    // Evaluated before ClearModelOverride, so the process-wide override is lifted even when an
    // expectation fails, and later tests see normal resolution.
    const bool overridden = IsFake(ModelFactory::Create("Q3-D9", snr)) &&
                            IsFake(ModelFactory::Create("not registered", snr));
    EXPECT_TRUE(ModelFactory::ClearModelOverride());
    EXPECT_TRUE(overridden);
    // Once the override is cleared, the compiled model serves again and an unregistered chemistry
    // fails again.
    EXPECT_FALSE(IsFake(ModelFactory::Create("Q3-D9", snr)));
    EXPECT_THROW(ModelFactory::Create("not registered", snr), Zorvik::Exception::ChemistryNotFound);
}

// ---- The chemistry bundle: each case is the first request of a process. ----

TEST(ModelLoadingTest, BundleModelsWinForTheirChemistryAndForm)
{
    // Runs the body in a new process and gets back its failure count, so the first request there
    // reads the bundle fresh.
    InFreshProcess([] {
        Checks check;
            const TempDir dir;
        MakeBundle(dir, {{"q3.json", ModelJson("Q3-D9", ModelForm::Snr)},
                         {"q3m.json", ModelJson("Q3-D9", ModelForm::Marginal)},
                         {"new.json", ModelJson("bundle/new", ModelForm::PwSnrA)}});
        // The bundled Snr file takes the bare request ahead of the compiled Snr model.
        check(IsFake(ModelFactory::Create("Q3-D9", snr)), "Q3-D9 comes from the bundle");
        check(ModelFactory::Resolve("Q3-D9") == std::string{"Q3-D9::Snr::Bundled"}, "resolves");
        // The compiled model stays reachable by its full name.
        check(!IsFake(ModelFactory::Create("Q3-D9::Snr::Compiled", snr)), "compiled reachable");
        check(ModelFactory::Resolve("Q3-D9::Marginal") == std::string{"Q3-D9::Marginal::Bundled"},
              "Marginal from the bundle");
        // A bundle can add a chemistry that is not compiled in.
        check(IsFake(ModelFactory::Create("bundle/new", snr)), "new chemistry");
        check(ModelFactory::SupportedChemistries().count("bundle/new") == 1, "supported");
        return check.Failures;
    });
}

TEST(ModelLoadingTest, ABundleOfALaterFormLeavesTheCompiledModelFirst)
{
    InFreshProcess([] {
        Checks check;
            const TempDir dir;
        MakeBundle(dir, {{"q3m.json", ModelJson("Q3-D9", ModelForm::Marginal)}});
        // The bundle holds only a Marginal model, and the compiled Snr form is preferred for the
        // bare request.
        check(!IsFake(ModelFactory::Create("Q3-D9", snr)), "the compiled Snr model still wins");
        check(IsFake(ModelFactory::Create("Q3-D9::Marginal", snr)), "Marginal from the bundle");
        return check.Failures;
    });
}

TEST(ModelLoadingTest, ABundleWithoutItsModelFolderFailsEveryRequest)
{
    InFreshProcess([] {
        Checks check;
        const TempDir dir;
        // The variable points at a folder with no quill folder inside.
        setenv("VANT_CHEMISTRY_BUNDLE_DIR", dir.Path().c_str(), 1);
        // Done twice to show the failure repeats on every request, not only the first.
        for (int i = 0; i < 2; ++i)
            BundleFails(check, "Q3-D9", dir.Path());
        return check.Failures;
    });
}

TEST(ModelLoadingTest, ABundleWithABrokenFileFailsAndKeepsWhatItLoaded)
{
    InFreshProcess([] {
        Checks check;
            const TempDir dir;
        MakeBundle(dir, {{"a.json", ModelJson("bundle/a", ModelForm::Snr)},
                         {"b.json", ModelJson("bundle/b", ModelForm::Snr, "0.5", "2.0.0")},
                         {"c.json", ModelJson("bundle/c", ModelForm::Snr)}});
        // Every request fails the same way; the bundle is not walked again.
        size_t registered = 0;
        // b.json's older version stops the walk; the second round checks that the registry did not
        // grow, so the bundle is not walked again.
        for (int i = 0; i < 2; ++i) {
            BundleFails(check, "bundle/a", dir.Path());
            check(i == 0 || ModelRegistry().size() == registered, "nothing more registered");
            registered = ModelRegistry().size();
        }
        // a.json, loaded before the failure, stays registered; c.json, which comes after it, never
        // is.
        check(RegisteredRate(ModelName{ModelOrigin::Bundled, ModelForm::Snr, "bundle/a"}) == 0.5,
              "a.json stays registered");
        check(RegisteredRate(ModelName{ModelOrigin::Bundled, ModelForm::Snr, "bundle/c"}) == -1.0,
              "the walk stopped at b.json");
        return check.Failures;
    });
}

TEST(ModelLoadingTest, AnEmptyBundleAddsNothing)
{
    InFreshProcess([] {
        Checks check;
        const TempDir dir;
        const size_t before = ModelRegistry().size();
        // The bundle has no .json file, so nothing is registered and the compiled model serves the
        // request.
        MakeBundle(dir, {{"readme.txt", "no models here"}});
        check(!IsFake(ModelFactory::Create("Q3-D9", snr)), "compiled model");
        check(ModelRegistry().size() == before, "nothing added");
        return check.Failures;
    });
}

// The first requests of a process, from 8 threads at once: the bundle is
// loaded by one of them, and every thread gets the complete registry.
TEST(ModelLoadingTest, FirstRequestsFromEightThreads)
{
    for (bool bundle : {false, true}) {
        InFreshProcess([bundle] {
            Checks check;
                    const TempDir dir;
            if (bundle)
                MakeBundle(dir, {{"q3.json", ModelJson("Q3-D9", ModelForm::Snr)},
                                 {"new.json", ModelJson("threads/new", ModelForm::PwSnr)}});
            // Starts at -1, so a thread that never stored its count fails the check.
            std::vector<int> fakes(8, -1);
            std::vector<std::thread> threads;
            for (size_t t = 0; t < fakes.size(); ++t) {
                threads.emplace_back([t, &fakes, bundle] {
                    int count = 0;
                    for (int i = 0; i < 20; ++i) {
                        // With the bundle, both requests return fakes every time, 2 x 20 = 40 per
                        // thread; without it, none do.
                        count += IsFake(ModelFactory::Create("Q3-D9", snr));
                        if (bundle) count += IsFake(ModelFactory::Create("threads/new", snr));
                    }
                    fakes[t] = count;
                });
            }
            for (auto& thread : threads)
                thread.join();
            for (int count : fakes)
                check(count == (bundle ? 40 : 0), "every request sees the same registry");
            size_t bundled = 0;
            // Counts registry entries with the Bundled origin: 2 with the bundle, 0 without.
            for (const auto& entry : ModelRegistry())
                bundled += entry.first.Origin == ModelOrigin::Bundled;
            check(bundled == (bundle ? 2u : 0u), "the bundle loaded once");
            return check.Failures;
        });
    }
}
