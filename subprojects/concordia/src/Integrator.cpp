/*
 * Keeps a consensus template on both strands and one Evaluator per added read, and sums the read
 * log-likelihoods for the current template or for a candidate mutation. Callers give mutations in
 * forward-strand positions. Reverse reads receive them translated by ReverseStrandMutation. Sums
 * for scored mutations are cached in scored_, which is cleared by every change to the template,
 * the reads or the masks, and by any scoring pass that throws. Reads that leave VALID stay in
 * evals_ but drop out of the sums. The per-read lists still include them, with neutral values.
 */
#include "Integrator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "ModelFactory.h"
#include "Sequence.h"
#include "StateError.h"
#include "Template.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace Consensus {

namespace {

bool IsValid(const Evaluator& e) { return e.Status() == EvaluatorState::VALID; }

std::string Span(const Data::MappedRead& read)
{
    return "read '" + Utility::BoundedText(read.Name) + "' spans [" +
           std::to_string(read.TemplateStart) + ", " +
           std::to_string(read.TemplateEnd) + ")";
}

}  // namespace

IntegratorConfig::IntegratorConfig(double minZScore, double scoreDiff)
    : MinZScore{minZScore}, ScoreDiff{scoreDiff}
{
    // Written so that NaN is refused too.
    if (!(scoreDiff > 0)) throw std::runtime_error("Score diff must be > 0");
}

// The reverse complement is kept ready so that reverse reads can cut their windows directly from
// it.
Integrator::Integrator(const std::string& tpl, const IntegratorConfig& cfg)
    : cfg_{cfg}, evals_{}, fwdTpl_{tpl}, revTpl_{ReverseComplement(tpl)}
{
}

Integrator::~Integrator() = default;

size_t Integrator::TemplateLength() const { return fwdTpl_.size(); }

char Integrator::operator[](size_t i) const { return fwdTpl_[i]; }

Integrator::operator std::string() const { return fwdTpl_; }

Mutation Integrator::ReverseStrandMutation(const Mutation& mutation) const
{
    // The mutation's span is mirrored. For example, on a 10-base template a deletion at 2 of
    // length 3 covers 2 to 4, and becomes a deletion at 10 - 5 = 5. Inserted or substituted bases
    // are reverse complemented.
    const size_t start = fwdTpl_.size() - (mutation.Start + mutation.Length);
    switch (mutation.Type) {
        case MutationType::DELETION:
            return Mutation::Deletion(start, mutation.Length);
        case MutationType::INSERTION:
            return Mutation::Insertion(start, ReverseComplement(mutation.Bases));
        case MutationType::SUBSTITUTION:
            return Mutation::Substitution(start, ReverseComplement(mutation.Bases));
    }
    // Reached only for a type value outside the three enumerators.
    throw std::invalid_argument("invalid mutation type! must be DELETION, INSERTION, or SUBSTITUTION");
}

double Integrator::StrandLL(Evaluator& e, const Mutation& forward, const Mutation& reverse)
{
    switch (e.Strand()) {
        case Data::StrandType::FORWARD:
            return e.LL(forward);
        case Data::StrandType::REVERSE:
            return e.LL(reverse);
        case Data::StrandType::UNMAPPED:
            throw Exception::InvalidEvaluatorException{"Unmapped read in mutation testing"};
    }
    throw std::runtime_error("Unknown StrandType");
}

size_t Integrator::ScoredKeyHash::operator()(const ScoredKey& key) const
{
    // Each of type, start and length is folded into the bases' hash, so mutations that differ in
    // any field usually land in different buckets.
    size_t hash = std::hash<std::string>{}(key.Bases);
    for (size_t part : {static_cast<size_t>(key.Type), key.Start, key.Length})
        hash = hash * 1000003u ^ part;
    return hash;
}

double Integrator::LL(const Mutation& mutation) const
{
    // The key holds every field of the mutation, so a cached sum is returned only for an identical
    // mutation.
    ScoredKey key{mutation.Type, mutation.Start, mutation.Length, mutation.Bases};
    const auto known = scored_.find(key);
    if (known != scored_.end()) return known->second;

    double sum = 0.0;
    try {
        const Mutation reverse = ReverseStrandMutation(mutation);
        for (auto& e : evals_) {
            // Evaluator::LL marks a non-finite read NON_FINITE_LL before it throws. That read no
            // longer counts, so earlier cached sums that included it are dropped below.
            if (IsValid(e)) sum += StrandLL(e, mutation, reverse);
        }
    } catch (...) {
        // A read may have left the sums: every answer kept may be stale.
        scored_.clear();
        throw;
    }
    scored_.emplace(std::move(key), sum);
    return sum;
}

double Integrator::LL() const
{
    double sum = 0.0;
    for (const auto& e : evals_) {
        if (IsValid(e)) sum += e.LL();
    }
    return sum;
}

void Integrator::ApplyMutation(const Mutation& mutation)
{
    // The cache is cleared even if applying the mutation then throws.
    scored_.clear();
    std::vector<Mutation> forward{mutation};
    std::vector<Mutation> reverse{ReverseStrandMutation(mutation)};
    // Both strands are built before either is stored, so a mutation that
    // does not fit the template leaves the integrator as it was.
    std::string fwd = Consensus::ApplyMutations(fwdTpl_, &forward);
    std::string rev = Consensus::ApplyMutations(revTpl_, &reverse);
    fwdTpl_ = std::move(fwd);
    revTpl_ = std::move(rev);
    // Each read gets its own strand's version, and unmapped reads get none. A read whose template
    // change raises a StateError leaves VALID inside its Evaluator and simply drops out of later
    // sums.
    for (auto& e : evals_) {
        if (e.Strand() == Data::StrandType::FORWARD)
            e.ApplyMutation(forward.front());
        else if (e.Strand() == Data::StrandType::REVERSE)
            e.ApplyMutation(reverse.front());
    }
}

void Integrator::ApplyMutations(std::vector<Mutation>* mutations)
{
    scored_.clear();
    // A null or empty list only clears the cache.
    if (mutations == nullptr || mutations->empty()) return;
    // Translated from the last to the first, so that they run in increasing
    // reverse-strand position when the forward ones run in increasing order.
    std::vector<Mutation> reverse;
    reverse.reserve(mutations->size());
    // For example, substitutions at 2 and 6 on a 10-base template become 7 and 3, and are stored
    // as 3 then 7.
    for (auto it = mutations->crbegin(); it != mutations->crend(); ++it)
        reverse.push_back(ReverseStrandMutation(*it));
    std::string fwd = Consensus::ApplyMutations(fwdTpl_, mutations);
    std::string rev = Consensus::ApplyMutations(revTpl_, &reverse);
    fwdTpl_ = std::move(fwd);
    revTpl_ = std::move(rev);
    for (auto& e : evals_) {
        if (e.Strand() == Data::StrandType::FORWARD)
            e.ApplyMutations(mutations);
        else if (e.Strand() == Data::StrandType::REVERSE)
            e.ApplyMutations(&reverse);
    }
}

EvaluatorState Integrator::AddRead(const Data::MappedRead& read)
{
    scored_.clear();
    const bool forward = read.Strand == Data::StrandType::FORWARD;
    // Unmapped reads are refused before any span check or model is made.
    if (!forward && read.Strand != Data::StrandType::REVERSE)
        throw std::invalid_argument("read is unmapped!");
    // A span that is reversed or reaches past the template cannot be cut
    // from it; refused before a model or matrix is made. An empty span cuts
    // an empty window, too small to evaluate like a window of one base.
    const size_t length = fwdTpl_.size();
    if (read.TemplateStart > read.TemplateEnd)
        throw std::invalid_argument("template span < 2!: " + Span(read));
    if (read.TemplateEnd > length)
        throw std::invalid_argument("template span outside the template: " + Span(read) +
                                    " of a template of " + std::to_string(length) + " bases");

    // The model is created before the window so that it can be moved into the Template.
    auto model = ModelFactory::Create(read);
    const size_t span = read.TemplateEnd - read.TemplateStart;
    std::unique_ptr<Template> window;
    try {
        if (forward) {
            window = std::make_unique<Template>(fwdTpl_.substr(read.TemplateStart, span),
                                                std::move(model), read.TemplateStart,
                                                read.TemplateEnd, read.PinStart, read.PinEnd);
        } else {
            // The pins swap sides with the strand.
            window = std::make_unique<Template>(revTpl_.substr(length - read.TemplateEnd, span),
                                                std::move(model), length - read.TemplateEnd,
                                                length - read.TemplateStart, read.PinEnd,
                                                read.PinStart);
        }
    } catch (const Exception::TemplateTooSmall&) {
        // A too-small window adds no evaluator, so evals_ and States() have no entry for this
        // read.
        return EvaluatorState::TEMPLATE_TOO_SMALL;
    }
    // Checked after the window is built, and a throw here also leaves evals_ unchanged.
    if (read.Seq.size() < 2) throw std::invalid_argument("read span < 2!");

    // The new evaluator is kept even if it already left VALID, for example by a poor z-score. The
    // caller learns this from the returned state.
    evals_.emplace_back(std::move(window), read, cfg_.MinZScore, cfg_.ScoreDiff);
    return evals_.back().Status();
}

void Integrator::MaskIntervals(size_t radius, double maxErrorRate)
{
    // Masks change mutation scores, so cached sums are dropped.
    scored_.clear();
    for (auto& e : evals_) {
        if (IsValid(e)) e.MaskIntervals(radius, maxErrorRate);
    }
}

template <typename T, typename Value>
std::vector<T> Integrator::PerRead(Value&& value) const
{
    // Values follow evals_ order and include invalid reads, so index i matches GetEvaluator(i).
    std::vector<T> values;
    values.reserve(evals_.size());
    for (const auto& e : evals_)
        values.push_back(value(e));
    return values;
}

std::vector<double> Integrator::LLs() const
{
    return PerRead<double>([](const Evaluator& e) { return e.LL(); });
}

std::vector<double> Integrator::LLs(const Mutation& mutation) const
{
    // Unlike LL(mutation), these values are not cached, and an invalid read appears as -infinity.
    const Mutation reverse = ReverseStrandMutation(mutation);
    std::vector<double> values;
    values.reserve(evals_.size());
    try {
        for (auto& e : evals_)
            values.push_back(IsValid(e) ? StrandLL(e, mutation, reverse)
                                        : -std::numeric_limits<double>::infinity());
    } catch (...) {
        scored_.clear();  // a read may have left the sums
        throw;
    }
    return values;
}

std::vector<std::string> Integrator::ReadNames() const
{
    return PerRead<std::string>([](const Evaluator& e) { return e.ReadName(); });
}

std::vector<int> Integrator::NumFlipFlops() const
{
    return PerRead<int>([](const Evaluator& e) { return e.NumFlipFlops(); });
}

std::vector<double> Integrator::ZScores() const
{
    return PerRead<double>([](const Evaluator& e) { return e.ZScore(); });
}

std::vector<std::pair<double, double>> Integrator::NormalParameters() const
{
    return PerRead<std::pair<double, double>>(
        [](const Evaluator& e) { return e.NormalParameters(); });
}

std::vector<EvaluatorState> Integrator::States() const
{
    return PerRead<EvaluatorState>([](const Evaluator& e) { return e.Status(); });
}

std::vector<Data::StrandType> Integrator::StrandTypes() const
{
    return PerRead<Data::StrandType>([](const Evaluator& e) { return e.Strand(); });
}

template <typename T, typename Value>
T Integrator::Largest(Value&& value, T empty) const
{
    // Every read is compared, invalid ones included. For the populated ratios, invalid reads give
    // -infinity, so if every read is invalid the answer is -infinity, not the empty value.
    if (evals_.empty()) return empty;
    T largest = value(evals_.front());
    for (size_t i = 1; i < evals_.size(); ++i) {
        const T v = value(evals_[i]);
        if (v > largest) largest = v;
    }
    return largest;
}

int Integrator::MaxNumFlipFlops() const
{
    // Invalid reads report 0 flip-flops and so never raise the maximum above a valid read's count.
    return Largest([](const Evaluator& e) { return e.NumFlipFlops(); }, 0);
}

float Integrator::MaxAlphaPopulated() const
{
    return Largest(
        [](const Evaluator& e) {
            return IsValid(e) ? e.Alpha().UsedEntriesRatio()
                              : -std::numeric_limits<float>::infinity();
        },
        0.0f);
}

float Integrator::MaxBetaPopulated() const
{
    return Largest(
        [](const Evaluator& e) {
            return IsValid(e) ? e.Beta().UsedEntriesRatio()
                              : -std::numeric_limits<float>::infinity();
        },
        0.0f);
}

double Integrator::AverageZScore() const
{
    // The moments are pooled over valid reads only, matching LL(), which also skips invalid reads.
    double mean = 0.0;
    double variance = 0.0;
    size_t n = 0;
    for (const auto& e : evals_) {
        if (!IsValid(e)) continue;
        const auto params = e.NormalParameters();
        mean += params.first;
        variance += params.second;
        ++n;
    }
    // With no valid read there is nothing to average.
    if (n == 0) return std::numeric_limits<double>::quiet_NaN();
    const double count = static_cast<double>(n);
    // For example, two reads with LL sum -230, means -100 and -110, and variances 16 and 20 give
    // (-115 + 105) / sqrt(18), about -2.36.
    return (LL() / count - mean / count) / std::sqrt(variance / count);
}

std::vector<std::pair<char, int>> Integrator::BestMutationHistogram(size_t start,
                                                                    MutationType type) const
{
    if (type == MutationType::DELETION)
        throw std::runtime_error("Cannot create a histogram over a deletion mutation");
    // Each valid read votes for the base whose mutation most raises its LL above the unmutated LL.
    // A read that no base improves casts no vote.
    const std::string bases = "ACGT";
    std::vector<std::pair<char, int>> counts;
    for (char b : bases)
        counts.emplace_back(b, 0);
    std::vector<Mutation> forward;
    std::vector<Mutation> reverse;
    for (char b : bases) {
        forward.push_back(type == MutationType::SUBSTITUTION ? Mutation::Substitution(start, b)
                                                             : Mutation::Insertion(start, b));
        reverse.push_back(ReverseStrandMutation(forward.back()));
    }
    try {
        for (auto& e : evals_) {
            if (!IsValid(e)) continue;
            double best = e.LL();
            int chosen = -1;
            for (size_t k = 0; k < bases.size(); ++k) {
                const double ll = StrandLL(e, forward[k], reverse[k]);
                // The comparison is strict, so a tie keeps the earlier base and an equal LL casts
                // no vote.
                if (ll > best) {
                    best = ll;
                    chosen = static_cast<int>(k);
                }
            }
            if (chosen >= 0) ++counts[static_cast<size_t>(chosen)].second;
        }
    } catch (...) {
        scored_.clear();  // a read may have left the sums
        throw;
    }
    // The stable sort keeps ACGT order among equal counts. For example, A0 C3 G3 T1 becomes C3 G3
    // T1 A0.
    std::stable_sort(counts.begin(), counts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return counts;
}

// at() throws std::out_of_range for an index past the last read.
const Evaluator& Integrator::GetEvaluator(size_t i) const { return evals_.at(i); }

const ScaledMatrix& Integrator::GetAlpha(size_t i) const { return evals_.at(i).Alpha(); }

const ScaledMatrix& Integrator::GetBeta(size_t i) const { return evals_.at(i).Beta(); }

}  // namespace Consensus
}  // namespace Zorvik
