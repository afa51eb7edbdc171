#include "QualityValues.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "Polish.h"

namespace Zorvik {
namespace Consensus {

namespace {

/// Phred value of the error probability sum / (1 + sum).
int ProbabilityToQV(double sum)
{
    double p = 1.0 - 1.0 / (sum + 1.0);
    // Written so that NaN is refused too.
    if (!(p >= 0.0 && p <= 1.0))
        throw std::invalid_argument("invalid value: probability not in [0,1]");
    if (p == 0.0) p = std::numeric_limits<double>::min();
    return static_cast<int>(std::round(-10.0 * std::log10(p)));
}

/// One pass over every position; `prefix`, `function` and `line` name the
/// caller in the DEBUG line of a skipped alternative.
QualityValues ComputeQVs(Integrator& ai, const char* prefix, const char* function, unsigned line)
{
    QualityValues qvs;
    const size_t length = ai.TemplateLength();
    qvs.Qualities.reserve(length);
    qvs.DeletionQVs.reserve(length);
    qvs.InsertionQVs.reserve(length);
    qvs.SubstitutionQVs.reserve(length);

    double ll0 = ai.LL();
    for (size_t i = 0; i < length; ++i) {
        double all = 0.0;
        double deletions = 0.0;
        double insertions = 0.0;
        double substitutions = 0.0;
        for (const auto& m : CandidateMutations(ai, i, i + 1, false)) {
            // The generator closes its range with insertions at i + 1: they
            // belong to the next position.
            if (m.Start > i) continue;
            double ll = 0.0;
            try {
                ll = ai.LL(m);
            } catch (const Exception::InvalidEvaluatorException& e) {
                internal::LogPolishDebug(function, line, std::string{prefix} + e.what());
                // The failing read has left the sums: compare like with like.
                ll0 = ai.LL();
                continue;
            }
            const double ratio = std::exp(ll - ll0);
            all += ratio;
            if (m.Type == MutationType::DELETION)
                deletions += ratio;
            else if (m.Length == 0)
                insertions += ratio;
            else
                substitutions += ratio;
        }
        qvs.Qualities.push_back(ProbabilityToQV(all));
        qvs.DeletionQVs.push_back(ProbabilityToQV(deletions));
        qvs.InsertionQVs.push_back(ProbabilityToQV(insertions));
        qvs.SubstitutionQVs.push_back(ProbabilityToQV(substitutions));
    }
    return qvs;
}

}  // namespace

QualityValues ConsensusQVs(Integrator& ai)
{
    return ComputeQVs(ai, "In Polish::ConsensusQVs(ai): ", "ConsensusQVs", 488);
}

std::vector<int> ConsensusQualities(Integrator& ai)
{
    return ComputeQVs(ai, "In Polish::ConsensusQualities(ai): ", "ConsensusQualities", 450)
        .Qualities;
}

std::vector<uint8_t> ClampedConsensusQVs(Integrator& ai)
{
    std::vector<uint8_t> clamped;
    for (int qv : ConsensusQualities(ai))
        clamped.push_back(static_cast<uint8_t>(std::clamp(qv, 0, 93)));
    return clamped;
}

}  // namespace Consensus
}  // namespace Zorvik
