/*
 * Checks the four model forms, loaded from JSON model files, against the same model computed
 * plainly from `FormParameters`. The checks cover likelihoods, template positions, emission
 * moments, the counter-weight correction, clamping of ratios, simulation and the rejection of
 * reads that cannot be encoded. Each test loops over `allForms`. `LoadKnown` registers a form's
 * known parameters under its own chemistry once per process and returns a maker that builds a
 * fresh model at the ratios asked for. Each test then recomputes the expected values from the same
 * parameters and compares them with what the library returns.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BaseCodes.h"
#include "EngineTestSupport.h"
#include "EvaluatorImpl.h"
#include "ModelFormFactory.h"
#include "ModelRegistry.h"
#include "ReferenceFill.h"
#include "StateError.h"
#include "Template.h"
#include "forms/FormTestSupport.h"
#include "models/ReadSimulator.h"

using namespace Zorvik::Consensus;
using namespace concordia_test;
using Zorvik::Data::SNR;

namespace {

// Every test below loops over this list, so a form added here must also be handled by
// `KnownParameters` and `ModelFile`.
const std::vector<ModelForm> allForms{ModelForm::Marginal, ModelForm::Snr, ModelForm::PwSnrA,
                                      ModelForm::PwSnr};

// Every channel lies inside its known range (A 10 in [2, 14], C 7 in [3, 13], G 5 in [2.5, 12], T
// 12 in [4, 15]; PwSnrA: A in [3, 13]), so nothing is clamped at these ratios.
const SNR readSnr{10, 7, 5, 12};

/// The chemistry under which a form's known parameters are loaded.
std::string Chemistry(ModelForm form)
{
    // A distinct chemistry per form gives each form its own `ModelName`, so the forms' files never
    // register over each other.
    return "chemA-" + ModelFormToString(form);
}

/// Loads the form's known parameters from a model file (once per process)
/// and returns a maker of its model at the ratios.
ModelMaker LoadKnown(ModelForm form, const SNR& snr = readSnr)
{
    // The name does not depend on the ratios, so one registered creator serves every `snr` passed
    // in.
    const ModelName name{ModelOrigin::FromFile, form, Chemistry(form)};
    // The registry lasts for the whole process, so only the first call for a form writes and loads
    // the file; later calls reuse the registration.
    if (ModelRegistry().count(name) == 0) {
        const TempDir folder;
        const std::string path =
            folder.Write("model.json", ModelFile(KnownParameters(form), Chemistry(form)).dump());
        // A failed load is reported here but does not stop the test, so the maker below would then
        // look up a name that was never registered.
        EXPECT_TRUE(ModelFormFactory::LoadModelFromFile(path, ModelOrigin::FromFile));
    }
    // Name and ratios are captured by value, so each call of the maker returns a new model at
    // those ratios.
    return [name, snr] { return ModelRegistry().at(name)->Create(snr); };
}

/// The read's log-likelihood from a fresh evaluator on the template.
double ModelLL(const ModelMaker& model, const std::string& tpl,
               const Zorvik::Data::MappedRead& read)
{
    // The evaluator owns a `Template` built from the string and a fresh model, so no state carries
    // over between calls.
    return EvaluatorImpl{std::make_unique<Template>(tpl, model()), read, 25.0}.LL();
}

// Calls `f`; returning normally fails the test. A `StateError` must match both the state and the
// exact message. Any other exception leaves this function and fails the test through gtest.
template <typename F>
void ExpectStateError(F&& f, EvaluatorState state, const std::string& message,
                      const std::string& where)
{
    try {
        f();
        ADD_FAILURE() << where << ": no error";
    } catch (const Zorvik::Exception::StateError& e) {
        EXPECT_EQ(state, e.State()) << where;
        EXPECT_EQ(message, e.what()) << where;
    }
}

}  // namespace

TEST(FormModelsTest, LikelihoodsEqualTheUnbandedReference)
{
    // Pairs of (template, read): identity, a substitution, insertions, deletions and homopolymer
    // length changes, up to 27 bases.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"AC", "AC"},
        {"ACGT", "AGGT"},
        {"ACGTACGT", "ACGGTACGT"},
        {"AAAACCCGTTTT", "AAACCCCGTTTTT"},
        {"GATTACAGATTACA", "GATTACAGATTACA"},
        {"CCGTAGGATCAATCGGTACCATGACT", "CCGTAGATCAATTCGGTACCATGACTT"},
    };
    for (const ModelForm form : allForms) {
        const FormParameters p = KnownParameters(form);
        const ModelMaker model = LoadKnown(form);
        for (const auto& c : cases) {
            const auto read = FormRead(c.second, Chemistry(form));
            const std::string where = ModelFormToString(form) + " " + c.first + " / " + c.second;
            // The expected value uses only plain positions, plain read codes and plain emissions,
            // so it is independent of the library's form code apart from the reference recursion
            // itself.
            const double expected = ReferenceLogLikelihood(
                PlainPositions(p, readSnr, c.first), PlainReadCodes(p, read), PlainReference(p));
            // Asserting finiteness stops two infinite log-likelihoods from being compared as if
            // they agreed.
            ASSERT_TRUE(std::isfinite(expected)) << where;
            ExpectSameLL(expected, ModelLL(model, c.first, read), where);
        }
        // Ambiguous codes (their positions are checked on their own below).
        const std::string ambiguous = "GATNACAGRCGTAG";
        // The expected side takes positions from the library's own `Template`, because
        // `PlainPositions` only handles A, C, G and T; `PlainReference` still supplies the mean
        // emissions over the bases that N and R stand for.
        const auto plain = FormRead("GATTACAGACGTAG", Chemistry(form));
        ExpectSameLL(ReferenceLogLikelihood(Positions(Template{ambiguous, model()}),
                                            PlainReadCodes(p, plain), PlainReference(p)),
                     ModelLL(model, ambiguous, plain), ModelFormToString(form) + " N, R");

        // One template position: the read's only base is matched after A.
        const auto read = FormRead("T", Chemistry(form));
        // Move 0 is the match, previous base 0 (A) and current base 2 (G), so this is the log of
        // the match emission of the read's single code in the context (A, G).
        const double byHand = std::log(PlainEmission(p, 0, PlainReadCodes(p, read)[0], 0, 2));
        // `OnePositionLL` runs the recursion on a one-base template directly, because a `Template`
        // refuses fewer than two positions.
        EXPECT_NEAR(byHand, OnePositionLL(model(), 'G', read), 1e-12) << ModelFormToString(form);
    }
}

TEST(FormModelsTest, SingleBaseMutationsEqualAFullRefill)
{
    for (const ModelForm form : allForms) {
        const ModelMaker model = LoadKnown(form);
        // The mutations are checked on windows of each listed size; reads are made under the
        // form's chemistry so that they match the registered model.
        CheckMutationsOverWindows(
            model, ModelFormToString(form), {2, 3, 4, 5, 6, 8, 13, 21},
            [form](const std::string& bases) { return FormRead(bases, Chemistry(form)); });
        // Joins and extensions across ambiguous codes.
        CheckAllMutations(model, "GATNACAGCCGTAGRATCAATC", 0, true,
                          FormRead("GATTACAGCCGTAGGATCAATC", Chemistry(form)),
                          ModelFormToString(form) + " ambiguous");
    }
}

TEST(FormModelsTest, TemplatePositions)
{
    for (const ModelForm form : allForms) {
        const FormParameters p = KnownParameters(form);
        const auto model = LoadKnown(form)();
        const std::string name = ModelFormToString(form);

        const auto expected = PlainPositions(p, readSnr, "GATTACA");
        // The lower-case template must give the same probabilities and only lower-case letters, as
        // checked by the last two expectations below.
        const auto actual = model->MakeTemplatePositions("GATTACA");
        const auto lower = model->MakeTemplatePositions("gattaca");
        ASSERT_EQ(expected.size(), actual.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(expected[i].Base, actual[i].Base) << name << i;
            EXPECT_EQ(expected[i].BaseCode, actual[i].BaseCode) << name << i;
            EXPECT_DOUBLE_EQ(expected[i].Match, actual[i].Match) << name << i;
            EXPECT_DOUBLE_EQ(expected[i].SameBaseInsert, actual[i].SameBaseInsert) << name << i;
            EXPECT_DOUBLE_EQ(expected[i].OtherBaseInsert, actual[i].OtherBaseInsert) << name << i;
            EXPECT_DOUBLE_EQ(expected[i].Deletion, actual[i].Deletion) << name << i;
            EXPECT_EQ(std::tolower(expected[i].Base), lower[i].Base) << name << i;
            EXPECT_EQ(actual[i].Match, lower[i].Match) << name << i;
        }

        // R stands for A and G: site 0 averages the contexts (A, A), (A, G).
        const auto ar = model->MakeTemplatePositions("AR");
        const auto aa = model->MakeTemplatePositions("AA");
        const auto ag = model->MakeTemplatePositions("AG");
        ASSERT_EQ(2u, ar.size());
        EXPECT_DOUBLE_EQ((aa[0].Deletion + ag[0].Deletion) / 2, ar[0].Deletion) << name;
        EXPECT_DOUBLE_EQ((aa[0].Match + ag[0].Match) / 2, ar[0].Match) << name;
        // The last position keeps its letter and four-bit code (A 1 | G 4 = 5) and, like every
        // last position, carries Match 1 and no other move.
        EXPECT_EQ('R', ar[1].Base);
        EXPECT_EQ(5, ar[1].BaseCode);
        EXPECT_EQ(1.0, ar[1].Match);
        EXPECT_EQ(0.0, ar[1].SameBaseInsert + ar[1].OtherBaseInsert + ar[1].Deletion);

        // An empty template gives no positions, and a one-base template gives the single final
        // position.
        EXPECT_TRUE(model->MakeTemplatePositions("").empty());
        const auto single = model->MakeTemplatePositions("C");
        ASSERT_EQ(1u, single.size());
        EXPECT_EQ(1.0, single[0].Match);
        // Errors name the character, its ordinal and its zero-based index; in `xAU` only the first
        // bad character, at index 0, is reported even though U is also invalid.
        ExpectInvalidTemplate(*model, "ACGUA",
                              "invalid character ('U', ordinal 85) in template at position 3!");
        ExpectInvalidTemplate(*model, "ACG-",
                              "invalid character ('-', ordinal 45) in template at position 3!");
        ExpectInvalidTemplate(*model, "xAU",
                              "invalid character ('x', ordinal 120) in template at position 0!");
    }
}

TEST(FormModelsTest, EachFormsNamesGiveTheSharedValues)
{
    const std::vector<std::string> contexts{"AC", "GG", "TA", "CT", "GA"};
    // The second set also lies inside every range (3.5, 12, 4, 6; PwSnrA's A 3.5 in [3, 13]), so
    // both sets test the formula and not the clamping.
    const std::vector<SNR> ratios{readSnr, SNR{3.5, 12, 4, 6}};
    const std::string tpl = "GATTACAGCCGTAGGATCAATCGG";
    for (const ModelForm form : allForms) {
        const FormParameters p = KnownParameters(form);
        const std::string name = ModelFormToString(form);
        for (const SNR& snr : ratios) {
            const ModelMaker model = LoadKnown(form, snr);
            for (const std::string& ctx : contexts) {
                const std::string where = name + " " + ctx;
                // BuildPositions.
                const auto expected = PlainPositions(p, snr, ctx);
                const auto actual = model()->MakeTemplatePositions(ctx);
                // A two-base context gives two positions, and only the first one carries
                // transitions.
                ASSERT_EQ(2u, actual.size()) << where;
                EXPECT_DOUBLE_EQ(expected[0].Match, actual[0].Match) << where;
                EXPECT_DOUBLE_EQ(expected[0].SameBaseInsert, actual[0].SameBaseInsert) << where;
                EXPECT_DOUBLE_EQ(expected[0].OtherBaseInsert, actual[0].OtherBaseInsert) << where;
                EXPECT_DOUBLE_EQ(expected[0].Deletion, actual[0].Deletion) << where;
                // MatchEmissionPr, through the recursor: one read base matched
                // on one template base, after A.
                const auto read = FormRead(ctx.substr(0, 1), Chemistry(form));
                // The template base is the two-bit code of the context's second letter; the read's
                // single base is the first letter, and the previous template base is A (0).
                const uint8_t base = ReadBaseToNCBI2na(ctx[1]);
                EXPECT_NEAR(std::log(PlainEmission(p, 0, PlainReadCodes(p, read)[0], 0, base)),
                            OnePositionLL(model(), ctx[1], read), 1e-12)
                    << where;
            }
        }

        // Simulate: the shared walk over the model's positions, with the
        // form's emissions and the ranges its ratios are drawn in.
        const auto model = LoadKnown(form)();
        // Marginal files carry no ranges, so its ratios are drawn between these fixed bounds: 0 to
        // 20, with 19 for channel 1.
        SNR lo{0, 0, 0, 0};
        SNR hi{20, 19, 20, 20};
        // The loop is skipped for Marginal; PwSnrA takes channel 0's pair for all four channels.
        for (size_t ch = 0; form != ModelForm::Marginal && ch < 4; ++ch) {
            lo[ch] = p.Ranges[form == ModelForm::PwSnrA ? 0 : ch][0];
            hi[ch] = p.Ranges[form == ModelForm::PwSnrA ? 0 : ch][1];
        }
        // Both engines start from one seed, so the reads only agree if the library draws its
        // random numbers in the same order and number as `SimulateWalk`.
        std::minstd_rand0 mine{5};
        std::minstd_rand0 shared{5};
        const auto simulated = model->SimulateRead(&mine, tpl, "sim");
        const auto expected = SimulateWalk(
            &shared, tpl, "sim", lo, hi,
            [&model](const SNR&, const std::string& t) { return model->MakeTemplatePositions(t); },
            [&p](std::minstd_rand0* e, MoveType move, uint8_t a, uint8_t b) {
                // `SimulateWalk` passes four-bit template codes, which are turned into two-bit
                // bases before `PlainEmission` is called.
                const auto weightOf = [&p, move, a, b](uint8_t x) {
                    return PlainEmission(p, static_cast<size_t>(move), x, NCBI4naToNCBI2na(a),
                                         NCBI4naToNCBI2na(b));
                };
                // Four outcomes means a base only; twelve means a base combined with a pulse-width
                // class, so the outcome sampler is used.
                return p.Outcomes() == 4 ? SampleBaseEmission(e, weightOf)
                                         : SampleOutcomeEmission(e, weightOf);
            });
        // The sequence, pulse widths, IPDs, move list and all four drawn ratios must agree
        // exactly.
        EXPECT_EQ(expected.first.Seq, simulated.first.Seq) << name;
        EXPECT_EQ(expected.first.PW, simulated.first.PW) << name;
        EXPECT_EQ(expected.first.IPD, simulated.first.IPD) << name;
        EXPECT_EQ(expected.second, simulated.second) << name;
        for (size_t ch = 0; ch < 4; ++ch)
            EXPECT_EQ(expected.first.SignalToNoise[ch], simulated.first.SignalToNoise[ch]) << name;
    }
}

TEST(FormModelsTest, SignalToNoiseIsClampedToTheFileRanges)
{
    // A NaN ratio must clamp to the channel's minimum.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        SNR Given;
        SNR Clamped;
    };
    // Ranges (known parameters): A [2, 14], C [3, 13], G [2.5, 12], T [4, 15];
    // PwSnrA: [3, 13] for channel A, the only one it reads.
    const std::vector<Case> cases{
        {SNR{1, 20, 12.5, 3}, SNR{2, 13, 12, 4}},
        {SNR{nan, nan, nan, nan}, SNR{2, 3, 2.5, 4}},
    };
    for (const ModelForm form : allForms) {
        const FormParameters p = KnownParameters(form);
        for (const auto& c : cases) {
            SNR clamped = c.Clamped;
            // PwSnrA reads only A, clamped to [3, 13]; here A is 1 or NaN, and both give 3.
            if (form == ModelForm::PwSnrA)
                clamped.A = std::isnan(c.Given.A) || c.Given.A < 3 ? 3 : 13;
            const auto given = LoadKnown(form, c.Given)()->MakeTemplatePositions("ACGTTGCA");
            const auto expected = PlainPositions(p, clamped, "ACGTTGCA");
            // Only `Deletion` is compared; it comes from the same clamped transitions as the other
            // moves.
            for (size_t i = 0; i < given.size(); ++i)
                EXPECT_DOUBLE_EQ(expected[i].Deletion, given[i].Deletion)
                    << ModelFormToString(form) << " " << i;
        }
    }
    // Marginal does not read the ratios at all.
    const auto low =
        LoadKnown(ModelForm::Marginal, SNR{1, 1, 1, 1})()->MakeTemplatePositions("ACGT");
    const auto high =
        LoadKnown(ModelForm::Marginal, SNR{30, 30, 30, 30})()->MakeTemplatePositions("ACGT");
    for (size_t i = 0; i < low.size(); ++i)
        EXPECT_EQ(low[i].Match, high[i].Match);
}

TEST(FormModelsTest, EmissionMoments)
{
    // Four-bit codes: A 1, C 2, G 4, and N 15 for all four bases.
    const uint8_t A = 1, C = 2, G = 4, N = 15;
    for (const ModelForm form : allForms) {
        const FormParameters p = KnownParameters(form);
        const auto model = LoadKnown(form)();
        const std::string name = ModelFormToString(form);
        // The first moment sums e·log e over the form's outcomes; the second sums e·log² e. Zero
        // probabilities are skipped so that log 0 never enters the sum.
        auto plain = [&p](size_t move, uint8_t a, uint8_t b, bool second) {
            double sum = 0.0;
            for (size_t x = 0; x < p.Outcomes(); ++x) {
                const double e = PlainEmission(p, move, static_cast<uint8_t>(x), a, b);
                if (e > 0) sum += second ? e * std::log(e) * std::log(e) : e * std::log(e);
            }
            return sum;
        };
        for (const MoveType move :
             {MoveType::MATCH, MoveType::SAME_BASE_INSERT, MoveType::OTHER_BASE_INSERT}) {
            const auto m = static_cast<size_t>(move);
            for (bool second : {false, true}) {
                // The plain side takes two-bit bases 0 and 1 (A, C), and the library takes the
                // four-bit codes of the same bases.
                EXPECT_NEAR(plain(m, 0, 1, second), model->EmissionLLMoment(move, A, C, second),
                            1e-14)
                    << name << " move " << m;
                // With N as the current base, the library must give the mean of the four moments
                // with previous base G (2).
                double mean = 0.0;
                for (uint8_t b = 0; b < 4; ++b)
                    mean += plain(m, 2, b, second) / 4;
                EXPECT_NEAR(mean, model->EmissionLLMoment(move, G, N, second), 1e-14)
                    << name << " move " << m << " ambiguous";
            }
        }
        // A deletion emits nothing, so asking for its moment must throw.
        try {
            model->EmissionLLMoment(MoveType::DELETION, A, C, false);
            ADD_FAILURE() << name;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ("invalid move!", e.what());
        }
    }
    // Snr: closed forms in the substitution rate.
    const auto snr = LoadKnown(ModelForm::Snr)();
    // The same rate that `KnownParameters` gives every form.
    const double r = 0.02;
    const double a = std::log(1 - r);
    const double b = std::log(r) - 1.0986122886681098;
    // In the Snr table a match has probability 1 − r on the template base and r / 3 on each of the
    // three others, so the moment weighs a by 1 − r and b by r in total.
    EXPECT_DOUBLE_EQ((1 - r) * a + r * b, snr->EmissionLLMoment(MoveType::MATCH, A, C, false));
    EXPECT_DOUBLE_EQ((1 - r) * a * a + r * b * b,
                     snr->EmissionLLMoment(MoveType::MATCH, C, C, true));
    EXPECT_EQ(-1.0986122886681098, snr->EmissionLLMoment(MoveType::OTHER_BASE_INSERT, G, A, false));
    EXPECT_EQ(1.206948960812582, snr->EmissionLLMoment(MoveType::OTHER_BASE_INSERT, N, A, true));
    // A same-base insert emits its own base with probability 1 and the rest with 0, so its moment
    // is log 1 = 0.
    EXPECT_EQ(0.0, snr->EmissionLLMoment(MoveType::SAME_BASE_INSERT, A, A, true));
}

TEST(FormModelsTest, CounterWeight)
{
    for (const ModelForm form : allForms) {
        const FormParameters p = KnownParameters(form);
        const auto transitions = PlainTransitions(p, readSnr);
        double sum = 0.0;
        for (size_t k = 0; k < p.Contexts(); ++k) {
            // `h[m]` is the sum of e·log e over the outcomes for emitting move m in context k.
            double h[3];
            for (size_t m = 0; m < 3; ++m) {
                h[m] = 0.0;
                for (size_t x = 0; x < p.Outcomes(); ++x) {
                    // The emissions of context k: its next base is k mod 4,
                    // its base the one that makes the context.
                    const uint8_t b = static_cast<uint8_t>(k % 4);
                    // In 16 contexts k = 4a + b. In 8 contexts, k < 4 means a equals b, and
                    // otherwise any other base will do. For example, k = 5 gives b = 1 and a = 2.
                    const uint8_t a = p.Contexts() == 16
                                          ? static_cast<uint8_t>(k / 4)
                                          : (k < 4 ? b : static_cast<uint8_t>((b + 1) % 4));
                    const double e = PlainEmission(p, m, static_cast<uint8_t>(x), a, b);
                    if (e > 0) h[m] += e * std::log(e);
                }
            }
            const auto& t = transitions[k];
            // Transitions are ordered (match, same-base insert, other-base insert, deletion), so x
            // = (t1·h1 + t2·h2 + t0·h0) / (t0 + t3).
            const double x =
                (t[1] * h[1] + t[2] * h[2]) / (t[0] + t[3]) + t[0] * h[0] / (t[0] + t[3]);
            sum += std::exp(x);
        }
        // The counter weight is the inverse of the mean of exp(x) over all contexts.
        const double counterWeight = 1.0 / (sum / static_cast<double>(p.Contexts()));
        const auto recursor = LoadKnown(form)()->CreateRecursor(FormRead("ACGT"), 25.0);
        EXPECT_NEAR(-std::log(counterWeight), recursor->CounterWeightCorrection(1), 1e-13)
            << ModelFormToString(form);
        // The correction grows linearly with length: five bases cost five times one.
        EXPECT_DOUBLE_EQ(5 * recursor->CounterWeightCorrection(1),
                         recursor->CounterWeightCorrection(5));
    }
}

TEST(FormModelsTest, ReadsThatCannotBeEncoded)
{
    for (const ModelForm form : allForms) {
        const auto model = LoadKnown(form)();
        const std::string name = ModelFormToString(form);
        // An N in a read cannot be encoded, even though N is accepted in templates.
        ExpectStateError([&] { model->CreateRecursor(FormRead("ACGN"), 25.0); },
                         EvaluatorState::INVALID_BASE, "invalid base in read!", name);
        // A pulse width of 0 is found before the unknown base beside it.
        auto zeroWidth = FormRead("ACNT");
        // Index 2 has both the zero width and the N. The pulse-width forms check widths first,
        // while the other forms never read widths and report the base.
        zeroWidth.PW = {1, 2, 0, 3};
        const bool pulseWidths = form == ModelForm::PwSnrA || form == ModelForm::PwSnr;
        ExpectStateError(
            [&] { model->CreateRecursor(zeroWidth, 25.0); },
            pulseWidths ? EvaluatorState::INVALID_PULSE_WIDTH : EvaluatorState::INVALID_BASE,
            pulseWidths ? "invalid PulseWidth in read!" : "invalid base in read!", name);

        // Pulse widths of 3 and more are one class.
        std::vector<double> lls;
        // Each width gives class min(pw, 3) − 1 = 2, so the three log-likelihoods must be exactly
        // equal.
        for (uint8_t width : {3, 4, 200}) {
            auto read = FormRead("ACGTTGCA");
            read.PW.assign(read.Seq.size(), width);
            lls.push_back(ModelLL(LoadKnown(form), "ACGTTGCA", read));
        }
        EXPECT_EQ(lls[0], lls[1]) << name;
        EXPECT_EQ(lls[0], lls[2]) << name;
    }
}
