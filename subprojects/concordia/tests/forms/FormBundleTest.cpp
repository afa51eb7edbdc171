/*
 * Simulates a chemistry bundle and checks that its model is preferred. A PwSnr model file is
 * written into a temporary bundle folder, and `VANT_CHEMISTRY_BUNDLE_DIR` points at it. The test
 * checks that the bare chemistry name resolves to the bundled model while the compiled one can
 * still be named. Next, 24 reads are simulated from the true template with that model, on
 * alternating strands, and added to an `Integrator` built on a draft with three edits. Polishing
 * must converge back to the truth. `Checks` collects failure messages, and the scenario returns
 * them to `InFreshProcess`.
 */
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FreshProcess.h"
#include "Integrator.h"
#include "ModelFactory.h"
#include "Polish.h"
#include "Sequence.h"
#include "forms/FormTestSupport.h"

using namespace Zorvik::Consensus;
using namespace concordia_test;

namespace {

// The same SNR is used to build the model and is set on every simulated read.
const Zorvik::Data::SNR modelSnr{10, 7, 5, 12};

// The true template, and a draft with a substitution, an insertion in a
// homopolymer and a deletion.
const std::string truth = "GATTACAGCCGTAGGATCAATCGGTACCATGACTTGCAAGGGGTTCACAGTCCATGAGCATT";

std::string Draft()
{
    std::string draft = truth;
    // Truth index 12 (A) becomes C.
    draft[12] = 'C';
    // Inserted into the GGGG run that starts at index 39.
    draft.insert(40, "G");
    // Index 52 of the already lengthened draft, which is truth index 51.
    draft.erase(52, 1);
    return draft;
}

/// A chemistry bundle with a PwSnr model file for the chemistry T/Q5-D5.2,
/// whose compiled model has the same form.
std::vector<std::string> BundleModelWinsAndPolishes()
{
    const std::string chemistry = "T/Q5-D5.2";
    // The bundle folder exists until the scenario returns, so every lookup below happens while it
    // is present.
    const TempDir bundle;
    std::filesystem::create_directory(bundle.File("quill"));
    bundle.Write("quill/t-q5-d5.2.json",
                 ModelFile(KnownParameters(ModelForm::PwSnr), chemistry).dump());
    // The final argument 1 overwrites any earlier value. The environment change is process-wide.
    setenv("VANT_CHEMISTRY_BUNDLE_DIR", bundle.Path().c_str(), 1);

    Checks check;
    check(ModelFactory::Resolve(chemistry) == chemistry + "::PwSnr::Bundled",
          "the bundled model wins");
    // Naming form and origin explicitly still reaches the compiled model, even though the bundle
    // shadows it for the bare name.
    check(ModelFactory::Resolve(chemistry + "::PwSnr::Compiled") ==
              chemistry + "::PwSnr::Compiled",
          "the compiled model stays reachable");

    // Reads simulated from the bundle's model, on both strands.
    const auto model = ModelFactory::Create(chemistry, modelSnr);
    const auto expected = PlainPositions(KnownParameters(ModelForm::PwSnr), modelSnr, "ACGT");
    // One value from the factory's model is compared with positions computed directly from the
    // file's parameters. This confirms that the model actually built is the one from the file.
    check(model->MakeTemplatePositions("ACGT")[1].Deletion == expected[1].Deletion,
          "the factory builds the file's model");
    std::minstd_rand0 engine{2024};
    Integrator ai{Draft(), IntegratorConfig{-100.0, 12.5}};
    for (int n = 0; n < 24; ++n) {
        // Odd reads are simulated from the reverse complement and mapped as REVERSE. Each read
        // spans the whole template.
        const bool reverse = n % 2 == 1;
        auto simulated = model->SimulateRead(&engine, reverse ? ReverseComplement(truth) : truth,
                                             "sim/" + std::to_string(n));
        Zorvik::Data::Read read = simulated.first;
        read.Model = chemistry;
        read.SignalToNoise = modelSnr;
        const auto state = ai.AddRead(Zorvik::Data::MappedRead{
            read, reverse ? Zorvik::Data::StrandType::REVERSE : Zorvik::Data::StrandType::FORWARD,
            0, ai.TemplateLength(), true, true});
        check(state == EvaluatorState::VALID, "read " + std::to_string(n) + " joins");
    }
    const PolishResult result = Polish(&ai, PolishConfig{40, 10, 20, false});
    check(result.HasConverged, "polishing converges");
    // Converting the integrator to a string gives its current template.
    check(std::string(ai) == truth, "polished to the truth: " + std::string(ai));
    return check.Failures;
}

}  // namespace

TEST(FormBundleTest, BundledPwSnrModelWinsOverTheCompiledOneAndPolishes)
{
    InFreshProcess(BundleModelWinsAndPolishes);
}
