#include "models/T_Q5D5v2Model.h"

#include "CompiledModelRegistration.h"
#include "models/PulseWidthModel.h"

namespace Zorvik {
namespace Consensus {
namespace T_Q5D5v2 {
namespace {

using namespace PwContext;

// The documented rows.
constexpr ListedTransitions listedTransitions[] = {
    {AA,
     {{5.85956362, -4.41463293, 0.683309462, -0.0346718671},
      {7.06499623, -4.40259797, 0.607137416, -0.027878395},
      {1.73648922, -0.935476496, 0.0264529997, 0.00196800649}}},
    {AC,
     {{2.68872981, -1.33398847, 0.0860003242, -0.00189734598},
      {3.55997286, -1.60728992, 0.130435583, -0.00340039547},
      {4.95711278, -1.98021021, 0.144128237, -0.00360784403}}},
    {CC,
     {{-7.2469072, 1.26130953, -0.111198017, 0.0031739936},
      {-5.43347752, 0.980596171, -0.0930509844, 0.00284106343},
      {-4.62125702, 0.536176189, -0.0532120198, 0.00156457856}}},
    // TT is documented only by its transition values at T = 10 (MATCH
    // 0.822722, SAME_BASE_INSERT 0.0946356, OTHER_BASE_INSERT 0.0543961,
    // DELETION 0.0282466): CC's coefficients in the ratio, with the
    // intercepts that give exactly those values (PulseWidthTables.h).
    {TT,
     {{-6.829871828415508, 1.26130953, -0.111198017, 0.0031739936},
      {-6.058252594919795, 0.980596171, -0.0930509844, 0.00284106343},
      {-4.976783728668258, 0.536176189, -0.0532120198, 0.00156457856}}},
};

constexpr ListedEmissions listedEmissions[] = {
    {MoveType::MATCH, AA,
     {0.050560033, 0.00144763859, 0.000163177865, 2.0867935e-05, 0.0726032734, 0.000842439402,
      0.000271423794, 8.43974963e-06, 0.869290866, 0.00413508802, 0.000521750699,
      0.000118837204}},
    {MoveType::SAME_BASE_INSERT, AA,
     {0.271862342, 0.000108958984, 0.000108958984, 0.000108958984, 0.160747222, 0.000108958984,
      0.000108958984, 0.000108958984, 0.56586501, 0.000108958984, 0.000108958984,
      0.000108958984}},
    {MoveType::OTHER_BASE_INSERT, AA,
     {0.000103010778, 0.0380995742, 0.426353247, 0.0339918103, 0.000103010778, 0.0211011476,
      0.126299789, 0.0147406207, 0.000103010778, 0.111827288, 0.148961708, 0.0778007297}},
    {MoveType::MATCH, AC,
     {0.00462830888, 0.0139517191, 0.000101186697, 5.67650713e-05, 0.0160684007, 0.0406243136,
      0.000138793033, 5.62552642e-05, 0.0190043135, 0.904879566, 0.000174480994,
      0.000295282359}},
};

// The row each context copies. Homopolymers copy a listed homopolymer and
// the other contexts AC, the only listed base change. A transition row's
// cubic was fitted over its own channel's limits, so a homopolymer copies
// the listed one whose channel limits lie nearest its own: GG (G 4.0 to
// 9.7) copies AA (A 4.0 to 9.8); TT (T 5.8 to 14.6) takes the shape of CC
// (C 5.7 to 18.0), fitted to its own documented values above. Both
// insertions are listed only for AA, which then serves every context.
constexpr RowSources rowSources{
    // AA  AC  AG  AT  CA  CC  CG  CT  GA  GC  GG  GT  TA  TC  TG  TT
    {AA, AC, AC, AC, AC, CC, AC, AC, AC, AC, AA, AC, AC, AC, AC, TT},
    {{AA, AC, AC, AC, AC, AA, AC, AC, AC, AC, AA, AC, AC, AC, AC, AA},
     {AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA},
     {AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA}}};

// Every entry of this chemistry is positive: relabelled copies need no
// forcing.
constexpr PulseWidthTables tables = CompleteTables(
    Data::SNR{4.000641, 5.654043, 4.000119, 5.751278},
    Data::SNR{9.799212, 17.958242, 9.744069, 14.595276}, SnrChannelRule::SECOND_BASE,
    listedTransitions, listedEmissions, rowSources, EmissionBounds{false, 0.0, 0.0});

using T_Q5D5v2_Model = CompiledPulseWidthModel<tables>;
// The recursor that the chemistry's models create: the shared one over its
// tables.
using T_Q5D5v2_Recursor = PulseWidthRecursor;

}  // namespace

const PulseWidthTables& Tables() { return tables; }

double MatchEmissionPr(uint8_t r, uint8_t a, uint8_t b)
{
    return PulseWidth::EmissionPr(tables, MoveType::MATCH, r, a, b);
}

std::vector<TemplatePosition> BuildPositions(const PulseWidthModel& model, const std::string& tpl)
{
    return model.MakeTemplatePositions(tpl);
}

SampledEmission SampleEmission(std::minstd_rand0* engine, MoveType move, const uint8_t& a,
                               const uint8_t& b)
{
    return PulseWidth::SampleEmission(tables, engine, move, a, b);
}

SimulatedRead Simulate(std::minstd_rand0* engine, const std::string& tpl,
                       const std::string& readName)
{
    return PulseWidth::Simulate(tables, engine, tpl, readName);
}

std::pair<Data::SNR, std::vector<TemplatePosition>> TemplatePositionsForSnr(
    std::minstd_rand0* engine, const std::string& tpl)
{
    return PulseWidth::TemplatePositionsForSnr(tables, engine, tpl);
}

void RegisterChemistries()
{
    static const CompiledModelRegistration<T_Q5D5v2_Model> registration{
        ModelForm::PwSnr, {"T/Q5-D5.2", "T/Q5-D5.3", "T/Q6-D6"}};
    (void)registration;
}

}  // namespace T_Q5D5v2
}  // namespace Consensus
}  // namespace Zorvik
