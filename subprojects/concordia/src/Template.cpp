/*
 * Implements windows over a template strand. AbstractTemplate keeps the borders and derives
 * likelihood moments from whatever positions a subclass exposes. Template owns a model and a
 * vector of positions that mutations rewrite in place, while MutatedTemplate overlays one mutation
 * on a master by storing only the positions that differ. Mutations arrive in strand positions:
 * InRange tests them against the window, Translate turns them into window positions, and the
 * borders move after the positions change. Mutate builds a view only for a mutation that touches
 * the window.
 */
#include "Template.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "BaseCodes.h"
#include "AbstractRecursor.h"
#include "StateError.h"

namespace Zorvik {
namespace Consensus {
namespace {

const char* const invalidMutationType =
    "invalid mutation type! must be DELETION, INSERTION, or SUBSTITUTION";

/// A position that nothing follows.
TemplatePosition LastSiteOf(char base)
{
    // Match 1 and every other move 0, as for the last position of any template.
    return TemplatePosition{base, ASCIIToNCBI4na(base), 1.0, 0.0, 0.0, 0.0};
}

}  // namespace

// ---- AbstractTemplate ----

AbstractTemplate::AbstractTemplate(size_t start, size_t end, bool pinStart, bool pinEnd)
    : start_{start}, end_{end}, pinStart_{pinStart}, pinEnd_{pinEnd}
{
    if (end - start < 2) throw Exception::TemplateTooSmall{};
}

AbstractTemplate::~AbstractTemplate() = default;

bool AbstractTemplate::InRange(size_t start, size_t end) const
{
    // Example: unpinned window [10, 20); span [5, 10) misses because 10 < 10 fails, and span [20,
    // 22) misses because 20 < 20 fails, while a pinned side would accept each.
    return (pinStart_ || start_ < end) && (pinEnd_ || start < end_);
}

bool AbstractTemplate::ApplyMutation(const Mutation& mutation)
{
    // Tested against the window as it was, before the borders move below.
    const bool result = InRange(mutation.Start, mutation.End());
    const int diff = mutation.LengthDiff();
    const bool before = mutation.End() <= start_;
    // Unsigned wrap-around adds a negative difference correctly.
    if (pinEnd_ || mutation.Start < end_ || before) end_ += static_cast<size_t>(diff);
    // A pinned start never moves.
    if (!pinStart_ && before) start_ += static_cast<size_t>(diff);
    return result;
}

bool AbstractTemplate::ApplyMutations(std::vector<Mutation>* mutations)
{
    if (mutations == nullptr || mutations->empty()) return false;
    // Sorting and then walking backwards applies later sites first, so the positions of the
    // earlier mutations stay valid when their turn comes.
    std::sort(mutations->begin(), mutations->end(), Mutation::SiteComparer);
    bool any = false;
    for (auto it = mutations->crbegin(); it != mutations->crend(); ++it)
        any = ApplyMutation(*it) || any;
    return any;
}

std::pair<double, double> AbstractTemplate::SiteNormalParameters(size_t i) const
{
    const TemplatePosition& site = (*this)[i];
    const double pM = site.Match;
    const double pS = site.SameBaseInsert;
    const double pO = site.OtherBaseInsert;
    const double pD = site.Deletion;
    const uint8_t current = site.BaseCode;
    // The first site has no previous base and uses code 1 in its place.
    const uint8_t previous = i > 0 ? (*this)[i - 1].BaseCode : uint8_t{1};

    const double e1M = EmissionLLMoment(MoveType::MATCH, previous, current, false);
    const double e1S = EmissionLLMoment(MoveType::SAME_BASE_INSERT, previous, current, false);
    const double e1O = EmissionLLMoment(MoveType::OTHER_BASE_INSERT, previous, current, false);
    const double e2M = EmissionLLMoment(MoveType::MATCH, previous, current, true);
    const double e2O = EmissionLLMoment(MoveType::OTHER_BASE_INSERT, previous, current, true);
    const double e2S = EmissionLLMoment(MoveType::SAME_BASE_INSERT, previous, current, true);

    const double lM = std::log(pM);
    const double lS = std::log(pS);
    const double lO = std::log(pO);
    const double lD = std::log(pD);
    // The four move probabilities sum to 1, so out equals 1 - ins.
    const double ins = pS + pO;
    const double out = pM + pD;

    // Mean log-likelihood of one insertion step, and of the step leaving
    // the site.
    const double v = ((e1S + lS) * pS) / ins + ((e1O + lO) * pO) / ins;
    const double b = ((e1M + lM) * pM) / out + ((lD + 0) * pD) / out;
    // The number of insertions before leaving is geometric with mean ins/out; example: pM 0.8, pD
    // 0.1, pS 0.05, pO 0.05 gives ins 0.1, out 0.9, about 0.111 insertions.
    const double mean = ins * v / out + b;
    // The second moment: (1 + ins) * ins / out² is E[K²] for that geometric count K, and the last
    // term is the cross term 2 * E[K] * v * b.
    const double s2 = (((2 * e1S * lS + lS * lS + e2S) * pS) / ins +
                       ((2 * e1O * lO + lO * lO + e2O) * pO) / ins) *
                          ((1 + ins) * ins) / (out * out) +
                      ((2 * lM * e1M + lM * lM + e2M) * pM) / out + (lD * lD * pD) / out +
                      v * (b * 2 * ins) / out;
    // Variance is the second moment minus the squared mean.
    return {mean, s2 - mean * mean};
}

std::pair<double, double> AbstractTemplate::NormalParameters() const
{
    double mean = 0.0;
    double variance = 0.0;
    // The last site is left out; its insertion and deletion probabilities are 0, so their logs
    // would not be finite.
    for (size_t i = 0; i + 1 < Length(); ++i) {
        const auto site = SiteNormalParameters(i);
        mean += site.first;
        variance += site.second;
    }
    return {mean, variance};
}

AbstractTemplate::operator std::string() const
{
    std::string bases;
    bases.reserve(Length());
    for (size_t i = 0; i < Length(); ++i)
        bases.push_back((*this)[i].Base);
    return bases;
}

TemplatePosition AbstractTemplate::Site(char base, char next) const
{
    // Answered through sites_, which keeps what the model returned for repeated requests.
    return sites_.Site(Model(), base, next);
}

void AbstractTemplate::AppendPositions(const std::string& bases,
                                       std::vector<TemplatePosition>* out) const
{
    sites_.AppendPositions(Model(), bases, out);
}

std::ostream& operator<<(std::ostream& out, const AbstractTemplate& tpl)
{
    return out << static_cast<std::string>(tpl);
}

// ---- Template ----

Template::Template(const std::string& tpl, std::unique_ptr<ModelConfig>&& model, size_t start,
                   size_t end, bool pinStart, bool pinEnd)
    : AbstractTemplate{start, end, pinStart, pinEnd}
    , model_{std::move(model)}
    , positions_{model_->MakeTemplatePositions(tpl)}
{
}

// The window is the whole string [0, size), pinned on both sides.
Template::Template(const std::string& tpl, std::unique_ptr<ModelConfig>&& model)
    : Template{tpl, std::move(model), 0, tpl.size(), true, true}
{
}

TemplatePosition Template::LastSite(char base) const { return LastSiteOf(base); }

bool Template::ApplyMutation(const Mutation& mutation)
{
    // Judged against the window before it moves; a mutation outside it changes no positions and
    // only shifts the borders.
    const bool applied = InRange(mutation.Start, mutation.End());
    if (applied) {
        if (mutation.Type != MutationType::DELETION && mutation.Type != MutationType::INSERTION &&
            mutation.Type != MutationType::SUBSTITUTION)
            throw std::invalid_argument(invalidMutationType);
        // A pinned side lies at an end of the strand, so nothing can reach
        // past it; a mutation that does names bases the strand does not
        // have, and is refused while nothing changed.
        if ((pinStart_ && mutation.Start < start_) || (pinEnd_ && mutation.End() > end_) ||
            (mutation.Type == MutationType::INSERTION && mutation.Start > end_))
            throw std::invalid_argument("mutation crosses the template window border!");
        // A longer deletion or substitution (repeat polishing) may reach past
        // an unpinned border: only its part inside the window changes bases.
        const auto inWindow = mutation.Translate(start_, positions_.size());
        if (inWindow) ApplyInWindow(*inWindow);
    }
    // Borders move only after the positions change, so both steps see the mutation in strand
    // positions.
    MoveWindow(mutation);
    // Thrown after the change, so the template already holds the shortened positions.
    if (Length() < 2) throw Exception::TemplateTooSmall{};
    return applied;
}

void Template::ApplyInWindow(const Mutation& local)
{
    // Only the changed sites and their left neighbour are rebuilt.
    const size_t i = local.Start;
    if (local.Type == MutationType::DELETION) {
        // A position's probabilities depend on the next base, so the left neighbour is rebuilt for
        // its new successor, or as a last site when the deletion reached the end.
        positions_.erase(positions_.begin() + i, positions_.begin() + i + local.Length);
        if (i > 0) {
            if (i < positions_.size())
                positions_[i - 1] = Site(positions_[i - 1].Base, positions_[i].Base);
            else
                positions_[i - 1] = LastSite(positions_[i - 1].Base);
        }
    } else if (local.Type == MutationType::INSERTION) {
        // The inserted positions were built from the inserted bases alone, so the last of them is
        // rebuilt below for the base that now follows it.
        const auto inserted = model_->MakeTemplatePositions(local.Bases);
        const size_t n = inserted.size();
        positions_.insert(positions_.begin() + i, inserted.begin(), inserted.end());
        if (i > 0 && n > 0) positions_[i - 1] = Site(positions_[i - 1].Base, positions_[i].Base);
        if (0 < i + n && i + n < positions_.size() && n > 0)
            positions_[i + n - 1] = Site(positions_[i + n - 1].Base, positions_[i + n].Base);
    } else {
        const auto replacing = model_->MakeTemplatePositions(local.Bases);
        const size_t e = local.End();
        // Only e - i positions are written over [i, e), so the length never changes.
        std::copy(replacing.begin(), replacing.begin() + (e - i), positions_.begin() + i);
        if (i > 0) positions_[i - 1] = Site(positions_[i - 1].Base, positions_[i].Base);
        // The last replaced position is rebuilt for the original base that still follows it.
        if (0 < e && e < positions_.size())
            positions_[e - 1] = Site(positions_[e - 1].Base, positions_[e].Base);
    }
}

void Template::MoveWindow(const Mutation& mutation)
{
    // A border counts as crossed only when it lies strictly inside the deleted span.
    const bool crossesStart = mutation.Start < start_ && start_ < mutation.End();
    const bool crossesEnd = mutation.Start < end_ && end_ < mutation.End();
    if (mutation.Type != MutationType::DELETION || !(crossesStart || crossesEnd)) {
        AbstractTemplate::ApplyMutation(mutation);
        return;
    }
    // A deletion that reaches past a border: each border moves back by the
    // deleted bases that lay before it, so the window keeps exactly the
    // bases of its own that remain.
    static_cast<void>(mutation.LengthDiff());  // the overflow check of any other mutation
    // Example: unpinned [10, 20), deletion [8, 13): start_ drops by min(13, 10) - 8 = 2 to 8 and
    // end_ by min(13, 20) - 8 = 5 to 15, which leaves the 7 window bases not deleted.
    if (!pinStart_ && mutation.Start < start_)
        start_ -= std::min(mutation.End(), start_) - mutation.Start;
    if (mutation.Start < end_) end_ -= std::min(mutation.End(), end_) - mutation.Start;
}

std::unique_ptr<AbstractRecursor> Template::CreateRecursor(const Data::MappedRead& read,
                                                           double scoreDiff) const
{
    // Recursors come from the model, so every window with the same model builds them alike.
    return model_->CreateRecursor(read, scoreDiff);
}

double Template::EmissionLLMoment(MoveType move, const uint8_t& previous, const uint8_t& current,
                                  bool secondMoment) const
{
    return model_->EmissionLLMoment(move, previous, current, secondMoment);
}

// ---- MutatedTemplate ----

MutatedTemplate::MutatedTemplate(const AbstractTemplate& master, const Mutation& mutation)
    : AbstractTemplate{master.Start(), master.End(), master.PinStart(), master.PinEnd()}
    , master_{master}
    , mutation_{mutation}
    , firstChanged_{mutation.Start > 0 ? mutation.Start - 1 : 0}
    , lengthDiff_{mutation.LengthDiff()}
{
    // The sites come from the master, which keeps what its model answered.
    const size_t start = mutation_.Start;
    // changed_ begins at firstChanged_: the left neighbour, if there is one, followed by the new
    // bases.
    const size_t end = mutation_.End();
    if (mutation_.Type == MutationType::INSERTION ||
        mutation_.Type == MutationType::SUBSTITUTION) {
        // With no bases changed_ stays empty, and every index reads through to the master.
        if (mutation_.Bases.empty()) return;
        changed_.reserve((start > 0 ? 1 : 0) + mutation_.Bases.size());
        // The left neighbour is rebuilt for its new successor, the first new base.
        if (start > 0) changed_.push_back(master_.Site(master_[start - 1].Base, mutation_.Bases[0]));
        master_.AppendPositions(mutation_.Bases, &changed_);
        // The last new position takes the master base that follows the mutation as its next base.
        if (end < master_.Length())
            changed_.back() = master_.Site(mutation_.Bases.back(), master_[end].Base);
    } else if (mutation_.Type == MutationType::DELETION) {
        // A deletion changes only the left neighbour, which becomes a last site when nothing
        // follows the deletion.
        if (start > 0) {
            if (end < master_.Length())
                changed_.push_back(master_.Site(master_[start - 1].Base, master_[end].Base));
            else
                changed_.push_back(LastSiteOf(master_[start - 1].Base));
        }
    } else {
        throw std::invalid_argument(invalidMutationType);
    }
}

size_t MutatedTemplate::Length() const
{
    // Example: a master window of 10 with a two-base insertion gives 12.
    return master_.End() - master_.Start() + static_cast<size_t>(lengthDiff_);
}

const TemplatePosition& MutatedTemplate::operator[](size_t i) const
{
    // Example: insertion of two bases at 4, diff +2: firstChanged_ 3 and three entries cover
    // indices 3 to 5, then index 6 reads master_[4]; a two-base deletion at 4 has one entry at
    // index 3, then index 4 reads master_[6].
    if (i < firstChanged_) return master_[i];
    if (i < firstChanged_ + changed_.size()) return changed_[i - firstChanged_];
    return master_[i - static_cast<size_t>(lengthDiff_)];
}

bool MutatedTemplate::ApplyMutation(const Mutation&)
{
    // A view cannot change, so every call throws.
    throw std::runtime_error("MutatedTemplate cannot perform ApplyMutation!");
}

std::unique_ptr<AbstractRecursor> MutatedTemplate::CreateRecursor(const Data::MappedRead& read,
                                                                  double scoreDiff) const
{
    return master_.CreateRecursor(read, scoreDiff);
}

double MutatedTemplate::EmissionLLMoment(MoveType move, const uint8_t& previous,
                                         const uint8_t& current, bool secondMoment) const
{
    return master_.EmissionLLMoment(move, previous, current, secondMoment);
}

std::optional<MutatedTemplate> Mutate(const AbstractTemplate& master, const Mutation& mutation)
{
    // Both the window test and the translation must succeed; a mutation that fails either yields
    // no view.
    if (!master.InRange(mutation.Start, mutation.End())) return std::nullopt;
    const auto translated = mutation.Translate(master.Start(), master.Length());
    if (!translated) return std::nullopt;
    // Built in place; the view refers to master, which must outlive it unchanged.
    return std::optional<MutatedTemplate>{std::in_place, master, *translated};
}

}  // namespace Consensus
}  // namespace Zorvik
