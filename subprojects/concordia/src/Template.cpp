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

/// The site of a base with the next one, from the model.
TemplatePosition SiteOf(const ModelConfig& model, char base, char next)
{
    return model.MakeTemplatePositions(std::string{base, next}).front();
}

/// A position that nothing follows.
TemplatePosition LastSiteOf(char base)
{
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
    return (pinStart_ || start_ < end) && (pinEnd_ || start < end_);
}

bool AbstractTemplate::ApplyMutation(const Mutation& mutation)
{
    const bool result = InRange(mutation.Start, mutation.End());
    const int diff = mutation.LengthDiff();
    const bool before = mutation.End() <= start_;
    // Unsigned wrap-around adds a negative difference correctly.
    if (pinEnd_ || mutation.Start < end_ || before) end_ += static_cast<size_t>(diff);
    if (!pinStart_ && before) start_ += static_cast<size_t>(diff);
    return result;
}

bool AbstractTemplate::ApplyMutations(std::vector<Mutation>* mutations)
{
    if (mutations == nullptr || mutations->empty()) return false;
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
    const double ins = pS + pO;
    const double out = pM + pD;

    // Mean log-likelihood of one insertion step, and of the step leaving
    // the site.
    const double v = ((e1S + lS) * pS) / ins + ((e1O + lO) * pO) / ins;
    const double b = ((e1M + lM) * pM) / out + ((lD + 0) * pD) / out;
    const double mean = ins * v / out + b;
    const double s2 = (((2 * e1S * lS + lS * lS + e2S) * pS) / ins +
                       ((2 * e1O * lO + lO * lO + e2O) * pO) / ins) *
                          ((1 + ins) * ins) / (out * out) +
                      ((2 * lM * e1M + lM * lM + e2M) * pM) / out + (lD * lD * pD) / out +
                      v * (b * 2 * ins) / out;
    return {mean, s2 - mean * mean};
}

std::pair<double, double> AbstractTemplate::NormalParameters() const
{
    double mean = 0.0;
    double variance = 0.0;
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

Template::Template(const std::string& tpl, std::unique_ptr<ModelConfig>&& model)
    : Template{tpl, std::move(model), 0, tpl.size(), true, true}
{
}

TemplatePosition Template::Site(char base, char next) const { return SiteOf(*model_, base, next); }

TemplatePosition Template::LastSite(char base) const { return LastSiteOf(base); }

bool Template::ApplyMutation(const Mutation& mutation)
{
    const bool applied = InRange(mutation.Start, mutation.End());
    if (applied) {
        const bool isInsertion = mutation.Type == MutationType::INSERTION;
        if (mutation.Type != MutationType::DELETION && !isInsertion &&
            mutation.Type != MutationType::SUBSTITUTION)
            throw std::invalid_argument(invalidMutationType);
        // Only single-base mutations reach a template from the polishing
        // loop; a longer one reaching past a window border would need bases
        // the window does not hold, so it is refused while nothing changed.
        if (mutation.Start < start_ || mutation.End() > end_ ||
            (isInsertion && mutation.Start > end_))
            throw std::invalid_argument("mutation crosses the template window border!");

        const size_t i = mutation.Start - start_;
        if (mutation.Type == MutationType::DELETION) {
            positions_.erase(positions_.begin() + i, positions_.begin() + i + mutation.Length);
            if (i > 0) {
                if (i < positions_.size())
                    positions_[i - 1] = Site(positions_[i - 1].Base, positions_[i].Base);
                else
                    positions_[i - 1] = LastSite(positions_[i - 1].Base);
            }
        } else if (isInsertion) {
            const auto inserted = model_->MakeTemplatePositions(mutation.Bases);
            const size_t n = inserted.size();
            positions_.insert(positions_.begin() + i, inserted.begin(), inserted.end());
            if (i > 0 && n > 0) positions_[i - 1] = Site(positions_[i - 1].Base, positions_[i].Base);
            if (0 < i + n && i + n < positions_.size() && n > 0)
                positions_[i + n - 1] = Site(positions_[i + n - 1].Base, positions_[i + n].Base);
        } else {
            const auto replacing = model_->MakeTemplatePositions(mutation.Bases);
            const size_t e = mutation.End() - start_;
            std::copy(replacing.begin(), replacing.begin() + (e - i), positions_.begin() + i);
            if (i > 0) positions_[i - 1] = Site(positions_[i - 1].Base, positions_[i].Base);
            if (0 < e && e < positions_.size())
                positions_[e - 1] = Site(positions_[e - 1].Base, positions_[e].Base);
        }
    }
    AbstractTemplate::ApplyMutation(mutation);
    if (Length() < 2) throw Exception::TemplateTooSmall{};
    return applied;
}

std::unique_ptr<AbstractRecursor> Template::CreateRecursor(const Data::MappedRead& read,
                                                           double scoreDiff) const
{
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
    const ModelConfig& model = master_.Model();
    const size_t start = mutation_.Start;
    const size_t end = mutation_.End();
    if (mutation_.Type == MutationType::INSERTION ||
        mutation_.Type == MutationType::SUBSTITUTION) {
        if (mutation_.Bases.empty()) return;
        if (start > 0) changed_.push_back(SiteOf(model, master_[start - 1].Base, mutation_.Bases[0]));
        const auto positions = model.MakeTemplatePositions(mutation_.Bases);
        changed_.insert(changed_.end(), positions.begin(), positions.end());
        if (end < master_.Length())
            changed_.back() = SiteOf(model, mutation_.Bases.back(), master_[end].Base);
    } else if (mutation_.Type == MutationType::DELETION) {
        if (start > 0) {
            if (end < master_.Length())
                changed_.push_back(SiteOf(model, master_[start - 1].Base, master_[end].Base));
            else
                changed_.push_back(LastSiteOf(master_[start - 1].Base));
        }
    } else {
        throw std::invalid_argument(invalidMutationType);
    }
}

size_t MutatedTemplate::Length() const
{
    return master_.End() - master_.Start() + static_cast<size_t>(lengthDiff_);
}

const TemplatePosition& MutatedTemplate::operator[](size_t i) const
{
    if (i < firstChanged_) return master_[i];
    if (i < firstChanged_ + changed_.size()) return changed_[i - firstChanged_];
    return master_[i - static_cast<size_t>(lengthDiff_)];
}

bool MutatedTemplate::ApplyMutation(const Mutation&)
{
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
    if (!master.InRange(mutation.Start, mutation.End())) return std::nullopt;
    const auto translated = mutation.Translate(master.Start(), master.Length());
    if (!translated) return std::nullopt;
    return std::optional<MutatedTemplate>{std::in_place, master, *translated};
}

}  // namespace Consensus
}  // namespace Zorvik
