/*
 * Builds the Q3-D9 model, whose transitions depend on the next template base's signal-to-noise
 * ratio and on whether that base repeats, and whose emissions depend only on the compared template
 * base. The constructor clamps the ratios and fills eight normalised rows of move probabilities
 * from cubic coefficients, which template positions and the recursor's counter weight then read.
 * Emission probabilities and their moments are constant tables shared by the recursor hooks, the
 * sampler and EmissionLLMoment. Simulation and TemplatePositionsForSnr draw their own ratios and
 * build a temporary model through PositionsForSnr, and RegisterChemistries registers the model
 * under the name Q3-D9.
 */
#include "models/Q3D9Model.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "BaseCodes.h"
#include "CompiledModelRegistration.h"
#include "ModelConfig.h"
#include "Read.h"
#include "Recursor.h"
#include "models/CompiledRecursor.h"
#include "SNR.h"
#include "models/ContextPositions.h"
#include "models/ModelTables.h"

namespace Zorvik {
namespace Consensus {
namespace Q3D9NoCov {
namespace {

// Constant-initialised, so a model built during static initialisation
// already sees them.
constexpr Data::SNR snrMin{0.0, 0.0, 0.0, 0.0};
// ClampSNR limits each channel to its own bound, so channel index 1 stops at 19 while the others
// stop at 20.
constexpr Data::SNR snrMax{20.0, 19.0, 20.0, 20.0};

// Per transition context (2 × next base + 1 when the base repeats), the
// cubic coefficients c0..c3 of the DELETION, MATCH and OTHER_BASE_INSERT
// weights in the next base's signal-to-noise ratio; SAME_BASE_INSERT has
// weight 1.
constexpr double transitionCoefficients[8][3][4] = {
    {{2.35936060895653, -0.463630601682986, 0.0179206897766131, -0.000230839937063052},
     {3.22847830625841, -0.0886820214931539, 0.00555981712798726, -0.000137686231186054},
     {-0.101031042923432, -0.0138783767832632, -0.00153408019582419, 7.66780338484727e-06}},
    {{3.76122480667588, -0.536010820176981, 0.0275375059387171, -0.000470200724345621},
     {3.57517725358548, -0.0257545295375707, -0.000163673803286944, 5.3256984681724e-06},
     {0.858421613302247, -0.0276654216841666, -8.85549766507732e-05, -4.85355908595337e-05}},
    {{5.956054206161, -1.71886470811695, 0.153315470604752, -0.00474488595513198},
     {3.89418464416296, -0.174182841558867, 0.0171719290275442, -0.000653629721359769},
     {2.40532887070852, -0.652606650098156, 0.0688783864119339, -0.00246479494650594}},
    {{5.66725538674764, -1.10462196933913, 0.0879811093908922, -0.00259393800835979},
     {4.11682756767018, -0.124758322644639, 0.00659795177909886, -0.000361914629195461},
     {3.17103818507405, -0.729020290806687, 0.0749784690396837, -0.00262779517495421}},
    {{3.53508304630569, -0.788027301381263, 0.0469367803413207, -0.00106221924705805},
     {2.85440184222226, 0.166346531056167, -0.0166161828155307, 0.000439492705370092},
     {0.238188180807376, 0.0589443522886522, -0.0123401045958974, 0.000336854126836293}},
    {{3.81920778703052, -0.540309003502589, 0.0389569264893982, -0.000901245733796236},
     {3.31322216145728, 0.123514009118836, -0.00807401406655071, 0.000230843924466035},
     {2.06006877520527, -0.451486652688621, 0.0375212898173045, -0.000937676250926241}},
    {{5.36199280681367, -1.46099908985536, 0.126755291030074, -0.0039102734460725},
     {3.41597143103046, -0.066984162951578, 0.0138944877787003, -0.000558939998921912},
     {1.37371376794871, -0.246963827944892, 0.0209674231346363, -0.000684856715039738}},
    {{5.39308368236762, -1.32931568057267, 0.107844580241936, -0.00316462903462847},
     {4.21031404956015, -0.347546363361823, 0.0293839179303896, -0.000893802212450644},
     {2.33143889851302, -0.586068444099136, 0.040044954697795, -0.000957298861394191}}};

// By move (MATCH, SAME_BASE_INSERT, OTHER_BASE_INSERT), then 0 when the read
// base equals the compared template base and 1 when it differs.
constexpr double emissionPr[3][2] = {
    {0.9949494754352703, 0.0016835081882432233}, {1.0, 0.0}, {0.0, 0.3333333333333333}};

// First (sum p ln p) and second (sum p (ln p)^2) moments of those rows.
constexpr double emissionMoments[3][2] = {
    {-0.03729482052000359, 0.2060474052097578}, {0.0, 0.0}, {-1.0986122886681098, 1.206948960812582}};

// Only the second base y of each pair is compared with the read base, so with an ambiguous b the
// result is the mean over b's bases; e.g. MATCH with b coding A or C and r = A gives (0.99495 +
// 0.00168) / 2.
double EmissionPr(size_t row, uint8_t r, uint8_t a, uint8_t b)
{
    return AverageOverBasePairs(
        a, b, [row, r](uint8_t, uint8_t y) { return emissionPr[row][r == y ? 0 : 1]; });
}

/// The transition context of base x followed by base y (NCBI2na).
size_t Context(uint8_t x, uint8_t y) { return 2u * y + (x == y ? 1u : 0u); }

// Holds only the clamped ratios and the eight transition rows derived from them; the emissions
// need no per-read state.
class Q3D9NoCov_Model : public ModelConfig
{
public:
    explicit Q3D9NoCov_Model(const Data::SNR& snr);

    std::unique_ptr<AbstractRecursor> CreateRecursor(const Data::MappedRead& read,
                                                     double scoreDiff) const override;
    std::vector<TemplatePosition> MakeTemplatePositions(const std::string& tpl) const override;
    std::pair<Data::Read, std::vector<MoveType>> SimulateRead(
        std::minstd_rand0* engine, const std::string& tpl,
        const std::string& readName) const override;
    double EmissionLLMoment(MoveType move, const uint8_t& previous, const uint8_t& current,
                            bool secondMoment) const override;

    /// By context, then by MoveType value; each context sums to 1.
    double Transition(size_t context, MoveType move) const
    {
        return transitions_[context][static_cast<size_t>(move)];
    }
    const double* Transitions(size_t context) const { return transitions_[context]; }

private:
    Data::SNR snr_;
    // Indexed by Context(x, y), e.g. A then G gives 2 × 2 + 0 = 4 and G then G gives 5, then by
    // MoveType value.
    double transitions_[8][4];
};

/// The emission hooks of the recursor.
struct Q3D9NoCovHooks
{
    // Both hooks forward to the public functions below, which read only constant tables, so the
    // hooks carry no state.
    double Match(uint8_t r, uint8_t a, uint8_t b) const { return Q3D9NoCov::MatchEmissionPr(r, a, b); }
    double Insertion(MoveType move, uint8_t r, uint8_t a, uint8_t b) const
    {
        return Q3D9NoCov::InsertionEmissionPr(move, r, a, b);
    }
};

using Q3D9NoCovRecursor = CompiledRecursor<Q3D9NoCovHooks>;

/// The positions of tpl under the model: each carries the transition
/// probabilities of its context, averaged over ambiguous bases.
std::vector<TemplatePosition> BuildPositions(const Q3D9NoCov_Model& model, const std::string& tpl)
{
    return BuildContextPositions(
        tpl, [&model](uint8_t x, uint8_t y) { return model.Transitions(Context(x, y)); });
}

Q3D9NoCov_Model::Q3D9NoCov_Model(const Data::SNR& snr) : snr_{ClampSNR(snr, snrMin, snrMax)}
{
    for (size_t channel = 0; channel < 4; ++channel) {
        // Context / 2 is the next base, so both contexts of a next base use that base's channel.
        const double s = snr_[channel];
        for (size_t repeat = 0; repeat < 2; ++repeat) {
            const size_t context = 2 * channel + repeat;
            double weights[3];
            for (size_t row = 0; row < 3; ++row) {
                const double* c = transitionCoefficients[context][row];
                weights[row] = std::exp(((c[1] * s + c[0]) + c[2] * (s * s)) + c[3] * ((s * s) * s));
            }
            const double deletion = weights[0];
            const double match = weights[1];
            const double otherInsert = weights[2];
            // SAME_BASE_INSERT is the reference weight 1; at s = 0 each weight is exp(c0), so
            // context 0 gets about 10.58, 25.24 and 0.904, a total near 37.73 and a MATCH
            // probability near 0.669.
            const double total = ((1.0 + deletion) + match) + otherInsert;
            // Rows are stored DELETION, MATCH, OTHER_BASE_INSERT, so MATCH takes the second
            // weight.
            transitions_[context][static_cast<size_t>(MoveType::MATCH)] = match / total;
            transitions_[context][static_cast<size_t>(MoveType::SAME_BASE_INSERT)] = 1.0 / total;
            transitions_[context][static_cast<size_t>(MoveType::OTHER_BASE_INSERT)] =
                otherInsert / total;
            transitions_[context][static_cast<size_t>(MoveType::DELETION)] = deletion / total;
        }
    }
}

std::unique_ptr<AbstractRecursor> Q3D9NoCov_Model::CreateRecursor(const Data::MappedRead& read,
                                                                  double scoreDiff) const
{
    // Eight contexts; the emission moment does not depend on the context, so the second lambda
    // ignores it.
    const double counterWeight = ComputeCounterWeight(
        [this](size_t context, MoveType move) { return Transition(context, move); },
        [](size_t, MoveType move) {
            if (move == MoveType::MATCH) return emissionMoments[0][0];
            if (move == MoveType::OTHER_BASE_INSERT) return emissionMoments[2][0];
            // SAME_BASE_INSERT's row puts probability 1 on one base, so its first moment is 0, and
            // DELETION emits nothing; both add 0.
            return 0.0;
        },
        8);
    auto codes = EncodeReadBases(read.Seq);
    return std::make_unique<Q3D9NoCovRecursor>(Q3D9NoCovHooks{}, Data::MappedRead{read},
                                               scoreDiff, std::move(codes), counterWeight);
}

std::vector<TemplatePosition> Q3D9NoCov_Model::MakeTemplatePositions(const std::string& tpl) const
{
    return BuildPositions(*this, tpl);
}

std::vector<TemplatePosition> PositionsForSnr(const Data::SNR& snr, const std::string& tpl)
{
    // The temporary lives until the end of the full expression, and the returned positions hold
    // values computed from it.
    return BuildPositions(Q3D9NoCov_Model{snr}, tpl);
}

std::pair<Data::Read, std::vector<MoveType>> Q3D9NoCov_Model::SimulateRead(
    std::minstd_rand0* engine, const std::string& tpl, const std::string& readName) const
{
    // This model's ratios are not used; Simulate draws its own within snrMin and snrMax.
    return Simulate(engine, tpl, readName);
}

// DELETION throws through EmittingRow; OTHER_BASE_INSERT's second moment is (ln 3)², about 1.2069,
// because its three positive entries each hold 1/3.
double Q3D9NoCov_Model::EmissionLLMoment(MoveType move, const uint8_t& /*previous*/,
                                         const uint8_t& /*current*/, bool secondMoment) const
{
    // The moments do not depend on the context, so the mean over the bases
    // of ambiguous codes is the constant itself.
    return emissionMoments[EmittingRow(move)][secondMoment ? 1 : 0];
}

}  // namespace

// Row 0 gives about 0.99495 when r equals the template base and 0.00168 otherwise; 0.99495 + 3 ×
// 0.00168 sums to 1.
double MatchEmissionPr(uint8_t r, uint8_t a, uint8_t b) { return EmissionPr(0, r, a, b); }

double InsertionEmissionPr(MoveType move, uint8_t r, uint8_t a, uint8_t b)
{
    return EmissionPr(EmittingRow(move), r, a, b);
}

SampledEmission SampleEmission(std::minstd_rand0* engine, MoveType move, const uint8_t& a,
                               const uint8_t& b)
{
    const size_t row = EmittingRow(move);
    // The sampler gets EmissionPr for each read base: with an unambiguous b, SAME_BASE_INSERT
    // gives weight 1 only to b's base, and OTHER_BASE_INSERT gives 1/3 to each other base.
    return SampleBaseEmission(engine, [row, a, b](uint8_t r) { return EmissionPr(row, r, a, b); });
}

std::pair<Data::SNR, std::vector<TemplatePosition>> TemplatePositionsForSnr(
    std::minstd_rand0* engine, const std::string& tpl)
{
    // Same limits and position builder as Simulate below.
    return DrawPositions(engine, tpl, snrMin, snrMax, PositionsForSnr);
}

SimulatedRead Simulate(std::minstd_rand0* engine, const std::string& tpl,
                       const std::string& readName)
{
    return SimulateWalk(engine, tpl, readName, snrMin, snrMax, PositionsForSnr, SampleEmission);
}

void RegisterChemistries()
{
    // A function-local static is initialised on the first call only, so later calls register
    // nothing more; the void cast only marks the variable as used.
    static const CompiledModelRegistration<Q3D9NoCov_Model> registration{ModelForm::Snr,
                                                                         {"Q3-D9"}};
    (void)registration;
}

}  // namespace Q3D9NoCov
}  // namespace Consensus
}  // namespace Zorvik
