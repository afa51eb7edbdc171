/*
 * Checks the compiled pulse-width models of three chemistries against the values their tables are
 * documented to hold. Chemistries() pairs each chemistry's static tables with the transition
 * coefficient rows and emission rows as printed, plus the bounds that every other emission row
 * must keep. The tests build models through Model() at chosen signal-to-noise ratios and read
 * transition values off position 0 of two-base templates with TransitionsOf(). They also cover
 * read encoding and its errors, emission lookups and log-likelihood moments, and the zero
 * pattern's effect on an evaluator. Finally they check that each chemistry's own functions agree
 * with the shared PulseWidth ones and that registration is neither duplicated nor repeated.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "AbstractRecursor.h"
#include "BaseCodes.h"
#include "EngineTestSupport.h"
#include "Evaluator.h"
#include "StateError.h"
#include "Template.h"
#include "models/PulseWidthModel.h"
#include "models/T_Q5D5v1Model.h"
#include "models/T_Q5D5v2Model.h"
#include "models/T_Q6D6v5Model.h"

using namespace Zorvik::Consensus;
using namespace concordia_test;
using Zorvik::Data::SNR;

namespace {

// NCBI4na base codes, one bit per base: M = 3 covers A or C, and N = 15 covers any base. With
// these codes, lookups on ambiguous bases can be checked as the average over the bases they cover.
const uint8_t A = 1, C = 2, M = 3, N = 15;

/// What a chemistry documents of its tables: the listed rows (as printed)
/// and the bounds of the others.
struct ListedRow
{
    // Index into the first dimension of Tables.Emissions. Deletion has no row, and EmissionPr
    // throws for it.
    size_t Move;  // 0 MATCH, 1 SAME_BASE_INSERT, 2 OTHER_BASE_INSERT
    // Index from 0 to 15 into the second dimension. The bounds test takes context % 4 as the base
    // of the context's second position.
    size_t Context;
    // Twelve outcomes. ReadEncoding shows the layout: outcome = 4 * width bin + base index in ACGT
    // order.
    std::vector<double> Entries;
};

struct ListedCoefficients
{
    // Index into Tables.TransitionCoefficients. Rows holds the three rows of four coefficients
    // stored there.
    size_t Context;
    std::vector<std::vector<double>> Rows;
};

struct Chemistry
{
    // Used both for failure messages and to build the model through Model(), so it must be a name
    // that Model() can create.
    std::string Name;
    const PulseWidthTables& Tables;
    std::vector<ListedCoefficients> Transitions;
    std::vector<ListedRow> Emissions;
    // When true, every entry that InZeroPattern selects must be exactly 0.0, and that entry is
    // exempt from Least and Greatest.
    bool ZeroPattern;
    // Least and Greatest bound every entry outside the zero pattern. MinSum and MaxSum bound each
    // row's sum, zeros included.
    double Least;
    double Greatest;
    double MinSum;
    double MaxSum;
};

const std::vector<Chemistry>& Chemistries()
{
    // Built once on first call. The rows hold the printed digits in full, because
    // ListedRowsAreStoredAsListed compares them with EXPECT_EQ, so any change to a stored digit
    // fails.
    static const std::vector<Chemistry> chemistries{
        {"T/Q5-D5.1",
         T_Q5D5v1::Tables(),
         {{0,
           {{-11.8402163277545, 4.12000773672109, -0.661725654820908, 0.0337357107347639},
            {-3.10509518253287, 0.275600076181856, -0.101980967380149, 0.00728037713082447},
            {8.79817734479091, -4.80619827278369, 0.668699377698361, -0.0323014351665758}}},
          {1,
           {{3.76105501880563, -3.52354687054574, 0.518155785867385, -0.0259189282231727},
            {1.14984691288476, -1.86148610164711, 0.282410704404651, -0.0137482001748907},
            {8.87581132716677, -6.06418672877366, 0.934174708128712, -0.047710831271599}}},
          {15,
           {{-2.23386221240998, -0.150165813792347, 0.0503325945637299, -0.00444264897626409},
            {1.66643125707819, -2.11840547506457, 0.345196264109573, -0.0190747089705634},
            {-1.9903454046927, -0.489297962270134, 0.0503913801733079, -0.00174698908180932}}}},
         {{0, 0, {0.0516695237, 0.000856759021, 0.000805765869, 6.40098033e-05, 0.0735681929,
                  0.000490647727, 0.00171763848, 1.66588276e-05, 0.864949369, 0.00298262543,
                  0.0027926093, 6.28389773e-05}},
          {0, 1, {0.00543436007, 0.011889156, 0.000101241451, 0.000115879948, 0.0161576112,
                  0.0379073447, 0.00013138862, 0.000162963331, 0.0238359857, 0.903407615,
                  0.000310425863, 0.00051517498}},
          {1, 1, {0.000455211501, 0.10721842, 0.000455211501, 0.000455211501, 0.000455211501,
                  0.0880290507, 0.000455211501, 0.000455211501, 0.000455211501, 0.798379568,
                  0.000455211501, 0.000455211501}},
          {2, 0, {0.000154038684, 0.0291154091, 0.423444453, 0.0352058932, 0.000154038684,
                  0.0176086145, 0.149856392, 0.0151919119, 0.000154038684, 0.0916984378,
                  0.168808535, 0.067838043}}},
         false, 1.41858457e-05, 0.948899725, 0.99772, 0.99998},
        {"T/Q5-D5.2",
         T_Q5D5v2::Tables(),
         {{0,
           {{5.85956362, -4.41463293, 0.683309462, -0.0346718671},
            {7.06499623, -4.40259797, 0.607137416, -0.027878395},
            {1.73648922, -0.935476496, 0.0264529997, 0.00196800649}}},
          {1,
           {{2.68872981, -1.33398847, 0.0860003242, -0.00189734598},
            {3.55997286, -1.60728992, 0.130435583, -0.00340039547},
            {4.95711278, -1.98021021, 0.144128237, -0.00360784403}}},
          {5,
           {{-7.2469072, 1.26130953, -0.111198017, 0.0031739936},
            {-5.43347752, 0.980596171, -0.0930509844, 0.00284106343},
            {-4.62125702, 0.536176189, -0.0532120198, 0.00156457856}}}},
         {{0, 0, {0.050560033, 0.00144763859, 0.000163177865, 2.0867935e-05, 0.0726032734,
                  0.000842439402, 0.000271423794, 8.43974963e-06, 0.869290866, 0.00413508802,
                  0.000521750699, 0.000118837204}},
          {1, 0, {0.271862342, 0.000108958984, 0.000108958984, 0.000108958984, 0.160747222,
                  0.000108958984, 0.000108958984, 0.000108958984, 0.56586501, 0.000108958984,
                  0.000108958984, 0.000108958984}},
          {2, 0, {0.000103010778, 0.0380995742, 0.426353247, 0.0339918103, 0.000103010778,
                  0.0211011476, 0.126299789, 0.0147406207, 0.000103010778, 0.111827288,
                  0.148961708, 0.0778007297}},
          {0, 1, {0.00462830888, 0.0139517191, 0.000101186697, 5.67650713e-05, 0.0160684007,
                  0.0406243136, 0.000138793033, 5.62552642e-05, 0.0190043135, 0.904879566,
                  0.000174480994, 0.000295282359}}},
         false, 7.4200117e-06, 0.949283502, 0.9986, 1.0},
        {"T/Q6-D6/5.0",
         T_Q6D6v5::Tables(),
         {{0,
           {{-4.59501616, -0.703891003, 0.13968334, -0.00910714009},
            {-0.835790459, -1.17248459, 0.124455964, -0.00401216571},
            {3.88047539, -2.33656165, 0.290541278, -0.011987587}}},
          {1,
           {{-2.5356158, -0.190661406, -0.00315560034, 0.000680398602},
            {-5.11602184, 0.444105013, -0.0467995812, 0.00158711075},
            {-3.20478858, -0.0507252816, -0.00694193567, 0.000524056995}}},
          {5,
           {{-5.09916013, 0.469087647, -0.0281528727, 0.000554733756},
            {-5.33795356, 0.562756071, -0.0371942269, 0.000737215698},
            {-0.243107121, -0.522616567, 0.0365308646, -0.000838424089}}},
          {15,
           {{2.80777791, -1.69864481, 0.202000941, -0.00776406841},
            {3.15779542, -1.82508282, 0.176390223, -0.00572475801},
            {-0.0992454986, -0.601417099, 0.033289302, -0.000168035002}}}},
         {{0, 0, {0, 0.000180313185, 0, 1.01091615e-06, 0.00352197085, 0.019010118, 7.33665722e-06,
                  2.45437478e-05, 0.964232358, 0.012245689, 0.000606040406, 0.000170618772}},
          {1, 0, {0, 0, 0, 0, 0.0761051598, 0, 0, 0, 0.92389484, 0, 0, 0}},
          {2, 0, {0, 0.00627065742, 0, 0.00577886791, 0, 0.0961851139, 0.0196517555,
                  0.0623361085, 0, 0.300764084, 0.342927482, 0.16608593}},
          {0, 1, {0, 0.00163157289, 0, 1.61106086e-05, 0.0002339041, 0.015752956, 1.98545947e-07,
                  6.14642833e-05, 0.00292805283, 0.979067531, 0.000265869341, 4.23399988e-05}}},
         true, 4.29817416e-12, 0.992475013, 1 - 1.2e-9, 1 + 1.2e-9},
    };
    return chemistries;
}

std::unique_ptr<ModelConfig> Model(const std::string& chemistry, const SNR& snr)
{
    // T/Q5-D5.1 is registered only under the PwSnrA form and the other chemistries under PwSnr
    // (see RegisteredOnceUnderTheirNames). Asking for the wrong form would not find the model.
    const ModelForm form = chemistry == "T/Q5-D5.1" ? ModelForm::PwSnrA : ModelForm::PwSnr;
    return CompiledModelCase{chemistry, form}.Create(snr);
}

const PulseWidthModel& AsPulseWidth(const ModelConfig& model)
{
    // A reference dynamic_cast throws std::bad_cast when the model is not a PulseWidthModel, which
    // fails the calling test.
    return dynamic_cast<const PulseWidthModel&>(model);
}

/// The transition values of a context, read off a two-base template.
std::vector<double> TransitionsOf(const ModelConfig& model, const std::string& context)
{
    // Only position 0 is read: its values depend on both bases of the context. The last position
    // of a template carries fixed values instead (Match 1, Deletion 0 for "AM").
    const auto p = model.MakeTemplatePositions(context)[0];
    return {p.Match, p.SameBaseInsert, p.OtherBaseInsert, p.Deletion};
}

/// Equal to the six significant digits printed.
void ExpectSixDigits(const std::vector<double>& printed, const std::vector<double>& actual,
                     const std::string& where)
{
    // ASSERT returns from this helper when the sizes differ, so the loop never indexes past either
    // vector.
    ASSERT_EQ(printed.size(), actual.size()) << where;
    for (size_t k = 0; k < printed.size(); ++k)
        EXPECT_NEAR(printed[k], actual[k], 5e-6 * printed[k]) << where << " move " << k;
}

Zorvik::Data::Read ReadWith(const std::string& bases, const std::vector<uint8_t>& widths)
{
    // All four channels are given the same ratio. Every quality value is 1, and the width vector
    // must have one entry per base. ReadEncoding uses this same read for all three chemistries.
    return Zorvik::Data::Read{"r", bases, std::vector<uint8_t>(bases.size(), 1), widths,
                              SNR{7, 7, 7, 7}, "T/Q5-D5.1"};
}

}  // namespace

TEST(PulseWidthModelTest, ListedRowsAreStoredAsListed)
{
    // Listed entries are compared exactly, not with a tolerance, so the tables must hold the
    // printed decimal values bit for bit.
    for (const auto& c : Chemistries()) {
        for (const auto& t : c.Transitions)
            for (size_t row = 0; row < 3; ++row)
                for (size_t k = 0; k < 4; ++k)
                    EXPECT_EQ(t.Rows[row][k], c.Tables.TransitionCoefficients[t.Context][row][k])
                        << c.Name << " context " << t.Context << " row " << row;
        for (const auto& e : c.Emissions)
            for (size_t o = 0; o < 12; ++o)
                EXPECT_EQ(e.Entries[o], c.Tables.Emissions[e.Move][e.Context][o])
                    << c.Name << " move " << e.Move << " context " << e.Context << " outcome " << o;
    }
}

// Listed or derived, every row keeps the documented bounds: the zero
// pattern (where there is one), positive entries elsewhere within the least
// and greatest entry, the row sums, and the mass on the right bases.
TEST(PulseWidthModelTest, EveryEmissionRowKeepsTheChemistryBounds)
{
    for (const auto& c : Chemistries()) {
        for (size_t move = 0; move < 3; ++move) {
            for (size_t context = 0; context < 16; ++context) {
                const double* row = c.Tables.Emissions[move][context];
                const std::string where = c.Name + " move " + std::to_string(move) + " context " +
                                          std::to_string(context);
                // Outcomes share this base when o % 4 equals it. onSecond collects the row's mass
                // on the context's second base.
                const size_t second = context % 4;
                double sum = 0;
                double onSecond = 0;
                size_t largest = 0;
                for (size_t o = 0; o < 12; ++o) {
                    sum += row[o];
                    if (o % 4 == second) onSecond += row[o];
                    // The strict comparison keeps the first index on ties. It runs before the
                    // zero-pattern check, so zero entries still take part in finding the largest.
                    if (row[o] > row[largest]) largest = o;
                    if (c.ZeroPattern && InZeroPattern(move, context, o)) {
                        EXPECT_EQ(0.0, row[o]) << where << " outcome " << o;
                        continue;
                    }
                    EXPECT_GE(row[o], c.Least) << where << " outcome " << o;
                    EXPECT_LE(row[o], c.Greatest) << where << " outcome " << o;
                }
                EXPECT_GE(sum, c.MinSum) << where;
                EXPECT_LE(sum, c.MaxSum) << where;
                // Other-base insertion rows must put less than half their mass on the context's
                // second base. They skip the checks on the largest entry below.
                if (move == 2) {
                    EXPECT_LT(onSecond, 0.5) << where;  // other-base insertions
                    continue;
                }
                EXPECT_GT(onSecond, 0.5) << where;
                // For match and same-base insertion rows, the largest outcome must be of the
                // second base, in whichever width bin it falls.
                EXPECT_EQ(second, largest % 4) << where;
                if (!c.ZeroPattern) continue;
                // With the zero pattern, the largest entry must also lie in the widest bin
                // (outcomes 8 to 11). Its value must fall in a band that depends on the move.
                EXPECT_EQ(8 + second, largest) << where;
                EXPECT_GE(row[largest], move == 0 ? 0.92 : 0.84) << where;
                EXPECT_LE(row[largest], move == 0 ? 0.99 : 0.995) << where;
            }
        }
    }
    // Counts exact zeros over all 3 × 16 × 12 = 576 entries of the T/Q6-D6/5.0 tables. Exactly 256
    // of them must be zero.
    size_t zeros = 0;
    for (size_t move = 0; move < 3; ++move)
        for (size_t context = 0; context < 16; ++context)
            for (size_t o = 0; o < 12; ++o)
                zeros += T_Q6D6v5::Tables().Emissions[move][context][o] == 0.0;
    EXPECT_EQ(256u, zeros);
}

TEST(PulseWidthModelTest, WorkedTransitions)
{
    struct Case
    {
        std::string Chemistry;
        SNR Snr;
        std::string Context;
        std::vector<double> Expected;
    };
    // Channel values differ per base, so each context follows its own channel (see
    // SignalToNoiseIsClampedAndDrivesItsChannels).
    const SNR mixed{7, 11, 7, 10};
    // Values are printed to six significant digits in the order Match, SameBaseInsert,
    // OtherBaseInsert, Deletion, and each row sums to 1. For example, the first row gives 0.918245
    // + 0.0194743 + 0.0232585 + 0.0390222 = 1.0000000.
    const std::vector<Case> cases{
        {"T/Q5-D5.1", SNR{7, 7, 7, 7}, "AA", {0.918245, 0.0194743, 0.0232585, 0.0390222}},
        {"T/Q5-D5.1", SNR{7, 7, 7, 7}, "AC", {0.916433, 0.0112027, 0.058115, 0.0142497}},
        {"T/Q5-D5.1", SNR{7, 7, 7, 7}, "TT", {0.842934, 0.0809907, 0.0517525, 0.0243229}},
        {"T/Q5-D5.1", SNR{4, 9, 9, 9}, "AA", {0.812435, 0.0183811, 0.0341782, 0.135006}},
        {"T/Q5-D5.1", SNR{10.65, 4, 4, 4}, "AA", {0.861819, 0.0894225, 0.0454441, 0.00331434}},
        {"T/Q5-D5.2", mixed, "AA", {0.894206, 0.0282977, 0.0252845, 0.052212}},
        {"T/Q5-D5.2", mixed, "AC", {0.918483, 0.0151538, 0.0524199, 0.0139433}},
        {"T/Q5-D5.2", mixed, "CC", {0.806765, 0.0597492, 0.0963897, 0.0370961}},
        {"T/Q5-D5.2", mixed, "TT", {0.822722, 0.0946356, 0.0543961, 0.0282466}},
        {"T/Q6-D6/5.0", mixed, "AA", {0.899593, 0.00271943, 0.0119524, 0.0857354}},
        {"T/Q6-D6/5.0", mixed, "AC", {0.943971, 0.0155023, 0.0215187, 0.0190083}},
        {"T/Q6-D6/5.0", mixed, "CC", {0.825599, 0.0608716, 0.0573519, 0.0561773}},
        {"T/Q6-D6/5.0", mixed, "TT", {0.788083, 0.137959, 0.0328133, 0.0411442}},
    };
    for (const auto& c : cases)
        ExpectSixDigits(c.Expected, TransitionsOf(*Model(c.Chemistry, c.Snr), c.Context),
                        c.Chemistry + " " + c.Context);

    // A position with an ambiguous next base averages the contexts.
    const auto am = Model("T/Q5-D5.1", SNR{7, 7, 7, 7})->MakeTemplatePositions("AM");
    ASSERT_EQ(2u, am.size());
    EXPECT_EQ(A, am[0].BaseCode);
    ExpectSixDigits({0.917339, 0.0153385, 0.0406868, 0.026636},
                    {am[0].Match, am[0].SameBaseInsert, am[0].OtherBaseInsert, am[0].Deletion},
                    "AM");
    // The last position keeps the ambiguous letter and its code as given. It gets Match 1 and
    // Deletion 0, whatever the context.
    EXPECT_EQ('M', am[1].Base);
    EXPECT_EQ(M, am[1].BaseCode);
    EXPECT_EQ(1.0, am[1].Match);
    EXPECT_EQ(0.0, am[1].Deletion);
}

TEST(PulseWidthModelTest, SignalToNoiseIsClampedAndDrivesItsChannels)
{
    struct Case
    {
        std::string Chemistry;
        SNR Given;
        SNR Stored;
    };
    // Stored ratios are compared exactly. For T/Q5-D5.1, inputs of 3 and 0 are stored as 4, and 20
    // is stored as 10.65, while 4.5 is kept. The other two chemistries store values that are not
    // the given ones at their bounds, for example 3.5 becomes 4.000641. The last case lies inside
    // the range and is stored unchanged.
    const std::vector<Case> cases{
        {"T/Q5-D5.1", SNR{3, 20, 4.5, 0}, SNR{4, 10.65, 4.5, 4}},
        {"T/Q5-D5.2", SNR{3.5, 20, 4, 15}, SNR{4.000641, 17.958242, 4.000119, 14.595276}},
        {"T/Q6-D6/5.0", SNR{3.5, 20, 4, 15}, SNR{3.91070819, 15.2471046, 4, 11.3469543}},
        {"T/Q5-D5.2", SNR{7, 11, 7, 10}, SNR{7, 11, 7, 10}},
    };
    for (const auto& c : cases) {
        const auto model = Model(c.Chemistry, c.Given);
        for (size_t ch = 0; ch < 4; ++ch)
            EXPECT_EQ(c.Stored[ch], AsPulseWidth(*model).SignalToNoise()[ch]) << c.Chemistry;
    }

    // Which contexts move when one channel changes.
    const std::vector<std::string> contexts{"AA", "AC", "AG", "AT", "CA", "CC", "CG", "CT",
                                            "GA", "GC", "GG", "GT", "TA", "TC", "TG", "TT"};
    // Builds a fresh model for each SNR and context. It returns the contexts whose four transition
    // values differ at all, each followed by a space.
    auto changed = [&contexts](const std::string& chemistry, const SNR& a, const SNR& b) {
        std::string moved;
        for (const auto& ctx : contexts)
            if (TransitionsOf(*Model(chemistry, a), ctx) != TransitionsOf(*Model(chemistry, b), ctx))
                moved += ctx + " ";
        return moved;
    };
    // Changing channels 1 to 3 moves no T/Q5-D5.1 context. Channel 0 at 3 or 4 moves none either,
    // because 3 is stored as 4.
    EXPECT_EQ("", changed("T/Q5-D5.1", SNR{7, 5, 5, 5}, SNR{7, 9, 8, 6}));
    EXPECT_EQ("", changed("T/Q5-D5.1", SNR{3, 7, 7, 7}, SNR{4, 7, 7, 7}));
    // For the other chemistries, a change to one channel moves exactly the contexts whose second
    // base is that channel's base. Channel 0 moves the contexts ending in A, and channel 1 those
    // ending in C.
    EXPECT_EQ("AA CA GA TA ", changed("T/Q5-D5.2", SNR{7, 11, 7, 10}, SNR{8, 11, 7, 10}));
    EXPECT_EQ("AC CC GC TC ", changed("T/Q6-D6/5.0", SNR{7, 11, 7, 10}, SNR{7, 12, 7, 10}));
}

TEST(PulseWidthModelTest, ReadEncoding)
{
    // Worked encoding, using width bin 0 for width 1, bin 1 for width 2 and bin 2 for 3 or more. G
    // with width 2 gives 4·1+2 = 6, and t with width 200 gives 4·2+3 = 11. a with width 1 gives 0,
    // and C with width 3 gives 4·2+1 = 9. Lower case encodes like upper case.
    EXPECT_EQ((std::vector<uint8_t>{6, 11, 0, 9}),
              PulseWidth::EncodeRead(ReadWith("GtaC", {2, 200, 1, 3})));
    EXPECT_TRUE(PulseWidth::EncodeRead(ReadWith("", {})).empty());

    struct Case
    {
        std::string Bases;
        std::vector<uint8_t> Widths;
        EvaluatorState State;
        std::string Message;
    };
    // A zero width is invalid. N and '-' are invalid read bases. In the first case both faults
    // fall at position 2, and the pulse-width state is the one expected.
    const std::vector<Case> cases{
        {"ACNT", {1, 1, 0, 1}, EvaluatorState::INVALID_PULSE_WIDTH, "invalid PulseWidth in read!"},
        {"ACNT", {1, 1, 1, 1}, EvaluatorState::INVALID_BASE, "invalid base in read!"},
        {"AC-T", {2, 2, 2, 2}, EvaluatorState::INVALID_BASE, "invalid base in read!"},
        {"ACGT", {2, 0, 2, 2}, EvaluatorState::INVALID_PULSE_WIDTH, "invalid PulseWidth in read!"},
    };
    for (const auto& chemistry : Chemistries()) {
        const auto model = Model(chemistry.Name, SNR{7, 7, 7, 7});
        for (const auto& c : cases) {
            const Zorvik::Data::MappedRead read{ReadWith(c.Bases, c.Widths),
                                                Zorvik::Data::StrandType::FORWARD, 0, 4, true,
                                                true};
            // CreateRecursor must throw. If it returns, the test fails with the chemistry and
            // bases that got through.
            try {
                model->CreateRecursor(read, 25.0);
                FAIL() << chemistry.Name << " " << c.Bases;
            } catch (const Zorvik::Exception::StateError& e) {
                EXPECT_EQ(c.State, e.State()) << chemistry.Name << " " << c.Bases;
                EXPECT_EQ(c.Message, e.what());
            }
            // An evaluator takes the state instead.
            Evaluator evaluator{std::make_unique<Template>("ACGTACGT", Model(chemistry.Name,
                                                                              SNR{7, 7, 7, 7})),
                                read, -100, 25.0};
            EXPECT_EQ(c.State, evaluator.Status()) << chemistry.Name << " " << c.Bases;
        }
    }
}

TEST(PulseWidthModelTest, EmissionLookups)
{
    const auto& v1 = T_Q5D5v1::Tables();
    // Outcome 9 is C in the widest bin. With first base A and second base C, it reads the listed
    // MATCH row for context 1 at entry 9.
    EXPECT_EQ(0.903407615, PulseWidth::EmissionPr(v1, MoveType::MATCH, 9, A, C));
    // An M second base averages the AA and AC rows at that outcome.
    EXPECT_EQ((0.00298262543 + 0.903407615) / 2, PulseWidth::EmissionPr(v1, MoveType::MATCH, 9, A, M));
    EXPECT_EQ(0.10721842, PulseWidth::EmissionPr(v1, MoveType::SAME_BASE_INSERT, 1, A, C));
    EXPECT_THROW(PulseWidth::EmissionPr(v1, MoveType::DELETION, 1, A, C), std::invalid_argument);

    // T/Q6-D6/5.0 never emits an A or a G of pulse width 1.
    const auto& v5 = T_Q6D6v5::Tables();
    // Outcomes 0 and 2 are A and G in bin 0, that is, of width 1. They are zero for every pair of
    // codes 1 to 15, including the ambiguous ones whose lookups average rows.
    for (uint8_t a = 1; a < 16; ++a)
        for (uint8_t b = 1; b < 16; ++b)
            for (uint8_t outcome : {0, 2})
                EXPECT_EQ(0.0, PulseWidth::EmissionPr(v5, MoveType::MATCH, outcome, a, b));
    EXPECT_EQ(0.964232358, PulseWidth::EmissionPr(v5, MoveType::MATCH, 8, A, A));
}

TEST(PulseWidthModelTest, EmissionMoments)
{
    struct Case
    {
        std::string Chemistry;
        MoveType Move;
        uint8_t First;
        uint8_t Second;
        double FirstMoment;
        double SecondMoment;
    };
    const auto MATCH = MoveType::MATCH;
    const auto SAME = MoveType::SAME_BASE_INSERT;
    const auto OTHER = MoveType::OTHER_BASE_INSERT;
    // FirstMoment and SecondMoment are the mean and second moment of the emission log-likelihood.
    // The M row averages the A and C rows. For example, (−0.5322020583482763 − 0.4635654660095106)
    // / 2 = −0.4978837621788934.
    const std::vector<Case> cases{
        {"T/Q5-D5.1", MATCH, A, A, -0.5322020583482763, 1.3658124719775828},
        {"T/Q5-D5.1", MATCH, A, C, -0.4635654660095106, 1.4951865133525761},
        {"T/Q5-D5.1", SAME, A, C, -0.6646216977838634, 1.3374622488494907},
        {"T/Q5-D5.1", OTHER, A, A, -1.7098222319966858, 3.749073725084447},
        {"T/Q5-D5.1", MATCH, A, M, -0.4978837621788934, (1.3658124719775828 + 1.4951865133525761) / 2},
        {"T/Q5-D5.2", MATCH, A, A, -0.5102047197850201, 1.269308536777286},
        {"T/Q5-D5.2", SAME, A, A, -0.979074275017894, 1.2633991676605907},
        {"T/Q5-D5.2", OTHER, A, A, -1.7379415587732499, 3.832506972477006},
        {"T/Q6-D6/5.0", MATCH, A, A, -0.1921463887871022, 0.7130332338375542},
        {"T/Q6-D6/5.0", SAME, A, A, -0.2691521993468067, 0.5106643126672038},
        {"T/Q6-D6/5.0", OTHER, A, A, -1.5635465372165915, 2.9878876676463806},
    };
    for (const auto& c : cases) {
        // Either signal-to-noise value: the moments do not depend on it.
        for (const SNR& snr : {SNR{7, 11, 7, 10}, SNR{4, 4, 4, 4}}) {
            const auto model = Model(c.Chemistry, snr);
            const std::string where = c.Chemistry + " move " +
                                      std::to_string(static_cast<int>(c.Move));
            // The relative tolerance of 1e-14 allows only rounding-level differences. Both moments
            // are expected unchanged between the two SNR values.
            EXPECT_NEAR(c.FirstMoment, model->EmissionLLMoment(c.Move, c.First, c.Second, false),
                        1e-14 * std::abs(c.FirstMoment))
                << where;
            EXPECT_NEAR(c.SecondMoment, model->EmissionLLMoment(c.Move, c.First, c.Second, true),
                        1e-14 * std::abs(c.SecondMoment))
                << where;
        }
    }
    for (const auto& chemistry : Chemistries()) {
        const auto model = Model(chemistry.Name, SNR{7, 11, 7, 10});
        // Every pair of codes 1 to 15 and every emitting move must give finite moments. This also
        // holds for T/Q6-D6/5.0, whose rows contain exact zeros.
        for (uint8_t a = 1; a < 16; ++a)
            for (uint8_t b = 1; b < 16; ++b)
                for (MoveType move : {MATCH, SAME, OTHER})
                    for (bool second : {false, true})
                        EXPECT_TRUE(std::isfinite(model->EmissionLLMoment(move, a, b, second)));
        // Deletion emits nothing, so asking for its moment throws.
        EXPECT_THROW(model->EmissionLLMoment(MoveType::DELETION, A, N, false),
                     std::invalid_argument);
    }
}

// A read is impossible under T/Q6-D6/5.0 exactly when it holds an A or a G
// of pulse width 1, wherever that base lies.
TEST(PulseWidthModelTest, PurinesOfWidthOneAreImpossibleUnderTheZeroPattern)
{
    const std::string tpl = "GATTACAGCCGTAGGATCAATCGG";
    // Builds a read whose bases equal the template and whose widths are given, then returns the
    // state an evaluator reaches on it.
    auto status = [&tpl](std::vector<uint8_t> widths) {
        const Zorvik::Data::MappedRead read{
            Zorvik::Data::Read{"r", tpl, std::vector<uint8_t>(tpl.size(), 1), widths,
                               SNR{7, 11, 7, 10}, "T/Q6-D6/5.0"},
            Zorvik::Data::StrandType::FORWARD, 0, tpl.size(), true, true};
        Evaluator evaluator{std::make_unique<Template>(tpl, Model("T/Q6-D6/5.0", SNR{7, 11, 7, 10})),
                            read, -100, 25.0};
        return evaluator.Status();
    };
    const auto widths = PulseWidthsFor(tpl);
    EXPECT_EQ(EvaluatorState::VALID, status(widths));
    // The positions tested hold G, A, C, T, A and G. Setting the width to 1 must make only the A
    // and G positions fail, in the first, middle and last places alike.
    for (size_t i : {size_t{0}, size_t{1}, size_t{5}, size_t{11}, size_t{12}, tpl.size() - 1}) {
        auto changed = widths;
        changed[i] = 1;
        const bool purine = tpl[i] == 'A' || tpl[i] == 'G';
        EXPECT_EQ(purine ? EvaluatorState::ALPHA_BETA_MISMATCH : EvaluatorState::VALID,
                  status(changed))
            << i;
    }
}

TEST(PulseWidthModelTest, EachChemistryNamesTheSharedFunctions)
{
    struct Names
    {
        std::string Chemistry;
        const PulseWidthTables& Tables;
        // The signatures of the per-chemistry functions, held as pointers so that each one can be
        // called beside its shared PulseWidth counterpart.
        double (*MatchEmissionPr)(uint8_t, uint8_t, uint8_t);
        std::vector<TemplatePosition> (*BuildPositions)(const PulseWidthModel&, const std::string&);
        SampledEmission (*SampleEmission)(std::minstd_rand0*, MoveType, const uint8_t&,
                                          const uint8_t&);
        SimulatedRead (*Simulate)(std::minstd_rand0*, const std::string&, const std::string&);
        std::pair<SNR, std::vector<TemplatePosition>> (*TemplatePositionsForSnr)(
            std::minstd_rand0*, const std::string&);
    };
    const std::vector<Names> chemistries{
        {"T/Q5-D5.1", T_Q5D5v1::Tables(), T_Q5D5v1::MatchEmissionPr, T_Q5D5v1::BuildPositions,
         T_Q5D5v1::SampleEmission, T_Q5D5v1::Simulate, T_Q5D5v1::TemplatePositionsForSnr},
        {"T/Q5-D5.2", T_Q5D5v2::Tables(), T_Q5D5v2::MatchEmissionPr, T_Q5D5v2::BuildPositions,
         T_Q5D5v2::SampleEmission, T_Q5D5v2::Simulate, T_Q5D5v2::TemplatePositionsForSnr},
        {"T/Q6-D6/5.0", T_Q6D6v5::Tables(), T_Q6D6v5::MatchEmissionPr, T_Q6D6v5::BuildPositions,
         T_Q6D6v5::SampleEmission, T_Q6D6v5::Simulate, T_Q6D6v5::TemplatePositionsForSnr},
    };
    // Includes ambiguous contexts (AN, MG) so that averaged lookups are compared too.
    const std::vector<std::string> contexts{"AC", "GG", "TA", "CT", "AN", "MG"};
    const std::vector<SNR> ratios{{7, 11, 7, 10}, {4.5, 6, 9, 8}};
    const std::string tpl = "GATTACAGCCGTAGGATCAATCGG";
    auto expectSame = [](const std::vector<TemplatePosition>& expected,
                         const std::vector<TemplatePosition>& actual, const std::string& where) {
        ASSERT_EQ(expected.size(), actual.size()) << where;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(expected[i].BaseCode, actual[i].BaseCode) << where << " " << i;
            EXPECT_EQ(expected[i].Match, actual[i].Match) << where << " " << i;
            EXPECT_EQ(expected[i].SameBaseInsert, actual[i].SameBaseInsert) << where << " " << i;
            EXPECT_EQ(expected[i].OtherBaseInsert, actual[i].OtherBaseInsert) << where << " " << i;
            EXPECT_EQ(expected[i].Deletion, actual[i].Deletion) << where << " " << i;
        }
    };
    for (const auto& c : chemistries) {
        for (const SNR& snr : ratios) {
            const auto model = Model(c.Chemistry, snr);
            // A model built directly from the tables, giving the positions that BuildPositions
            // must reproduce exactly.
            const PulseWidthModel shared{c.Tables, snr};
            for (const std::string& ctx : contexts) {
                const std::string where = c.Chemistry + " " + ctx;
                const uint8_t a = ASCIIToNCBI4na(ctx[0]);
                const uint8_t b = ASCIIToNCBI4na(ctx[1]);
                for (uint8_t r = 0; r < 12; ++r)
                    EXPECT_EQ(PulseWidth::EmissionPr(c.Tables, MoveType::MATCH, r, a, b),
                              c.MatchEmissionPr(r, a, b))
                        << where << " outcome " << int{r};
                expectSame(shared.MakeTemplatePositions(ctx),
                           c.BuildPositions(AsPulseWidth(*model), ctx), where);
                for (const MoveType move :
                     {MoveType::MATCH, MoveType::SAME_BASE_INSERT, MoveType::OTHER_BASE_INSERT}) {
                    // Two generators with the same seed. Equal results on every one of the 20
                    // draws require the same values from the same number of draws.
                    std::minstd_rand0 mine{11};
                    std::minstd_rand0 theirs{11};
                    for (int n = 0; n < 20; ++n) {
                        const SampledEmission e = c.SampleEmission(&mine, move, a, b);
                        const SampledEmission f =
                            PulseWidth::SampleEmission(c.Tables, &theirs, move, a, b);
                        EXPECT_EQ(f.Base, e.Base) << where;
                        EXPECT_EQ(f.PulseWidth, e.PulseWidth) << where;
                        EXPECT_EQ(f.Ipd, e.Ipd) << where;
                    }
                }
            }
            // The models' recursor is the shared one.
            const auto read = MakeMappedRead("ACGT", c.Chemistry);
            const auto recursor = model->CreateRecursor(read, 25.0);
            EXPECT_EQ(typeid(PulseWidthRecursor), typeid(*recursor)) << c.Chemistry;
        }

        // The generators are not reseeded between Simulate and TemplatePositionsForSnr. Both must
        // leave them in the same state for the second comparison to hold.
        std::minstd_rand0 mine{5};
        std::minstd_rand0 theirs{5};
        const SimulatedRead simulated = c.Simulate(&mine, tpl, "sim");
        const SimulatedRead expected = PulseWidth::Simulate(c.Tables, &theirs, tpl, "sim");
        EXPECT_EQ(expected.first.Seq, simulated.first.Seq) << c.Chemistry;
        EXPECT_EQ(expected.first.PW, simulated.first.PW) << c.Chemistry;
        EXPECT_EQ(expected.first.IPD, simulated.first.IPD) << c.Chemistry;
        EXPECT_EQ(expected.second, simulated.second) << c.Chemistry;
        for (size_t ch = 0; ch < 4; ++ch)
            EXPECT_EQ(expected.first.SignalToNoise[ch], simulated.first.SignalToNoise[ch]);

        // The drawn ratios' positions are those of the model built from them.
        const auto drawn = c.TemplatePositionsForSnr(&mine, tpl);
        const auto sharedDrawn = PulseWidth::TemplatePositionsForSnr(c.Tables, &theirs, tpl);
        for (size_t ch = 0; ch < 4; ++ch)
            EXPECT_EQ(sharedDrawn.first[ch], drawn.first[ch]) << c.Chemistry;
        expectSame(sharedDrawn.second, drawn.second, c.Chemistry + " drawn");
        // Building a model from the drawn ratios must reproduce the drawn positions exactly.
        expectSame(c.BuildPositions(AsPulseWidth(*Model(c.Chemistry, drawn.first)), tpl),
                   drawn.second, c.Chemistry + " rebuilt");
    }
}

TEST(PulseWidthModelTest, RegisteredOnceUnderTheirNames)
{
    const auto& registry = ModelRegistry();
    const auto size = registry.size();
    // Each of the six names must be present exactly once.
    for (const std::string name :
         {"T/Q5-D5.1::PwSnrA::Compiled", "T/Q5-D5.2::PwSnr::Compiled", "T/Q5-D5.3::PwSnr::Compiled",
          "T/Q6-D6::PwSnr::Compiled", "T/Q6-D6/5.0::PwSnr::Compiled",
          "T/Q7-D7/5.0::PwSnr::Compiled"})
        EXPECT_EQ(1u, registry.count(ModelName{name})) << name;
    // Comparing addresses shows that T/Q6-D6 uses the T/Q5-D5.2 tables themselves, not a copy.
    EXPECT_EQ(&T_Q5D5v2::Tables(),
              &dynamic_cast<const PulseWidthModel&>(
                   *registry.at(ModelName{"T/Q6-D6::PwSnr::Compiled"})->Create(SNR{7, 7, 7, 7}))
                   .Tables());
    // Registering again must neither throw nor add entries, so the registry size is unchanged.
    EXPECT_NO_THROW(T_Q5D5v1::RegisterChemistries());
    EXPECT_NO_THROW(T_Q5D5v2::RegisterChemistries());
    EXPECT_NO_THROW(T_Q6D6v5::RegisterChemistries());
    EXPECT_EQ(size, ModelRegistry().size());
}
