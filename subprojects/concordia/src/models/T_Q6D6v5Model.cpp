#include "models/T_Q6D6v5Model.h"

#include "CompiledModelRegistration.h"
#include "models/PulseWidthModel.h"

namespace Zorvik {
namespace Consensus {
namespace T_Q6D6v5 {
namespace {

using namespace PwContext;

// The documented rows.
constexpr ListedTransitions listedTransitions[] = {
    {AA,
     {{-4.59501616, -0.703891003, 0.13968334, -0.00910714009},
      {-0.835790459, -1.17248459, 0.124455964, -0.00401216571},
      {3.88047539, -2.33656165, 0.290541278, -0.011987587}}},
    {AC,
     {{-2.5356158, -0.190661406, -0.00315560034, 0.000680398602},
      {-5.11602184, 0.444105013, -0.0467995812, 0.00158711075},
      {-3.20478858, -0.0507252816, -0.00694193567, 0.000524056995}}},
    {CC,
     {{-5.09916013, 0.469087647, -0.0281528727, 0.000554733756},
      {-5.33795356, 0.562756071, -0.0371942269, 0.000737215698},
      {-0.243107121, -0.522616567, 0.0365308646, -0.000838424089}}},
    {TT,
     {{2.80777791, -1.69864481, 0.202000941, -0.00776406841},
      {3.15779542, -1.82508282, 0.176390223, -0.00572475801},
      {-0.0992454986, -0.601417099, 0.033289302, -0.000168035002}}},
};

constexpr ListedEmissions listedEmissions[] = {
    {MoveType::MATCH, AA,
     {0, 0.000180313185, 0, 1.01091615e-06, 0.00352197085, 0.019010118, 7.33665722e-06,
      2.45437478e-05, 0.964232358, 0.012245689, 0.000606040406, 0.000170618772}},
    {MoveType::SAME_BASE_INSERT, AA, {0, 0, 0, 0, 0.0761051598, 0, 0, 0, 0.92389484, 0, 0, 0}},
    {MoveType::OTHER_BASE_INSERT, AA,
     {0, 0.00627065742, 0, 0.00577886791, 0, 0.0961851139, 0.0196517555, 0.0623361085, 0,
      0.300764084, 0.342927482, 0.16608593}},
    {MoveType::MATCH, AC,
     {0, 0.00163157289, 0, 1.61106086e-05, 0.0002339041, 0.015752956, 1.98545947e-07,
      6.14642833e-05, 0.00292805283, 0.979067531, 0.000265869341, 4.23399988e-05}},
};

// The row each context copies. Homopolymers copy a listed homopolymer and
// the other contexts AC, the only listed base change. A transition row's
// cubic was fitted over its own channel's limits, so GG, the one
// homopolymer not listed, copies AA, whose channel limits (A 3.9 to 8.1)
// lie nearest G's (3.8 to 7.0). Both insertions are listed only for AA,
// which then serves every context.
constexpr RowSources rowSources{
    // AA  AC  AG  AT  CA  CC  CG  CT  GA  GC  GG  GT  TA  TC  TG  TT
    {AA, AC, AC, AC, AC, CC, AC, AC, AC, AC, AA, AC, AC, AC, AC, TT},
    {{AA, AC, AC, AC, AC, AA, AC, AC, AC, AC, AA, AC, AC, AC, AC, AA},
     {AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA},
     {AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA}}};

// A relabelled copy can break the zero pattern (the pattern treats A and G
// unlike C and T): forced to it with the least positive entry 4.29817416e-12
// and rows summing to 1 within 1.2e-9.
constexpr PulseWidthTables tables = CompleteTables(
    Data::SNR{3.91070819, 7.37540293, 3.84641552, 6.2754283},
    Data::SNR{8.06702614, 15.2471046, 7.02776623, 11.3469543}, SnrChannelRule::SECOND_BASE,
    listedTransitions, listedEmissions, rowSources, EmissionBounds{true, 4.29817416e-12, 1.2e-9});

using T_Q6D6v5_Model = CompiledPulseWidthModel<tables>;
// The recursor that the chemistry's models create: the shared one over its
// tables.
using T_Q6D6v5_Recursor = PulseWidthRecursor;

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
    static const CompiledModelRegistration<T_Q6D6v5_Model> registration{
        ModelForm::PwSnr, {"T/Q6-D6/5.0", "T/Q7-D7/5.0"}};
    (void)registration;
}

}  // namespace T_Q6D6v5
}  // namespace Consensus
}  // namespace Zorvik
