#include "models/T_Q5D5v1Model.h"

#include "CompiledModelRegistration.h"
#include "models/PulseWidthModel.h"

namespace Zorvik {
namespace Consensus {
namespace T_Q5D5v1 {
namespace {

using namespace PwContext;

// The documented rows.
constexpr ListedTransitions listedTransitions[] = {
    {AA,
     {{-11.8402163277545, 4.12000773672109, -0.661725654820908, 0.0337357107347639},
      {-3.10509518253287, 0.275600076181856, -0.101980967380149, 0.00728037713082447},
      {8.79817734479091, -4.80619827278369, 0.668699377698361, -0.0323014351665758}}},
    {AC,
     {{3.76105501880563, -3.52354687054574, 0.518155785867385, -0.0259189282231727},
      {1.14984691288476, -1.86148610164711, 0.282410704404651, -0.0137482001748907},
      {8.87581132716677, -6.06418672877366, 0.934174708128712, -0.047710831271599}}},
    {TT,
     {{-2.23386221240998, -0.150165813792347, 0.0503325945637299, -0.00444264897626409},
      {1.66643125707819, -2.11840547506457, 0.345196264109573, -0.0190747089705634},
      {-1.9903454046927, -0.489297962270134, 0.0503913801733079, -0.00174698908180932}}},
};

constexpr ListedEmissions listedEmissions[] = {
    {MoveType::MATCH, AA,
     {0.0516695237, 0.000856759021, 0.000805765869, 6.40098033e-05, 0.0735681929, 0.000490647727,
      0.00171763848, 1.66588276e-05, 0.864949369, 0.00298262543, 0.0027926093, 6.28389773e-05}},
    {MoveType::MATCH, AC,
     {0.00543436007, 0.011889156, 0.000101241451, 0.000115879948, 0.0161576112, 0.0379073447,
      0.00013138862, 0.000162963331, 0.0238359857, 0.903407615, 0.000310425863, 0.00051517498}},
    {MoveType::SAME_BASE_INSERT, AC,
     {0.000455211501, 0.10721842, 0.000455211501, 0.000455211501, 0.000455211501, 0.0880290507,
      0.000455211501, 0.000455211501, 0.000455211501, 0.798379568, 0.000455211501,
      0.000455211501}},
    {MoveType::OTHER_BASE_INSERT, AA,
     {0.000154038684, 0.0291154091, 0.423444453, 0.0352058932, 0.000154038684, 0.0176086145,
      0.149856392, 0.0151919119, 0.000154038684, 0.0916984378, 0.168808535, 0.067838043}},
};

// The row each context copies. Homopolymers copy a listed homopolymer and
// the other contexts AC, the only listed base change. Every context runs on
// the A channel, so the homopolymers CC and GG have no nearer source than
// the first listed one, AA. Same-base insertions are listed only for AC and
// other-base insertions only for AA: those rows serve both kinds of context.
constexpr RowSources rowSources{
    // AA  AC  AG  AT  CA  CC  CG  CT  GA  GC  GG  GT  TA  TC  TG  TT
    {AA, AC, AC, AC, AC, AA, AC, AC, AC, AC, AA, AC, AC, AC, AC, TT},
    {{AA, AC, AC, AC, AC, AA, AC, AC, AC, AC, AA, AC, AC, AC, AC, AA},
     {AC, AC, AC, AC, AC, AC, AC, AC, AC, AC, AC, AC, AC, AC, AC, AC},
     {AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA, AA}}};

// Every entry of this chemistry is positive: relabelled copies need no
// forcing.
constexpr PulseWidthTables tables = CompleteTables(
    Data::SNR{4.0, 4.0, 4.0, 4.0}, Data::SNR{10.65, 10.65, 10.65, 10.65},
    SnrChannelRule::A_CHANNEL, listedTransitions, listedEmissions, rowSources,
    EmissionBounds{false, 0.0, 0.0});

using T_Q5D5v1_Model = CompiledPulseWidthModel<tables>;
// The recursor that the chemistry's models create: the shared one over its
// tables.
using T_Q5D5v1_Recursor = PulseWidthRecursor;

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
    static const CompiledModelRegistration<T_Q5D5v1_Model> registration{ModelForm::PwSnrA,
                                                                        {"T/Q5-D5.1"}};
    (void)registration;
}

}  // namespace T_Q5D5v1
}  // namespace Consensus
}  // namespace Zorvik
