#ifndef CONCORDIA_TEMPLATE_H
#define CONCORDIA_TEMPLATE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ModelConfig.h"
#include "Mutation.h"
#include "Read.h"
#include "SiteCache.h"
#include "TemplatePosition.h"

namespace Zorvik {
namespace Consensus {

class AbstractRecursor;

/// A window [Start, End) of one template strand as one read sees it, with
/// the move probabilities of every position. Mutations given to
/// ApplyMutation(s) are in strand positions; operator[] counts from 0 at the
/// window start.
class AbstractTemplate
{
public:
    /// Throws TemplateTooSmall when end - start (unsigned) is 0 or 1.
    AbstractTemplate(size_t start, size_t end, bool pinStart, bool pinEnd);
    virtual ~AbstractTemplate();

    virtual size_t Length() const = 0;
    virtual const TemplatePosition& operator[](size_t i) const = 0;

    /// Moves the window for a mutation in strand positions and tells
    /// whether the mutation falls inside it.
    virtual bool ApplyMutation(const Mutation& mutation);

    /// Sorts the mutations with Mutation::SiteComparer and applies them
    /// from the last to the first; whether any applied.
    virtual bool ApplyMutations(std::vector<Mutation>* mutations);

    virtual std::unique_ptr<AbstractRecursor> CreateRecursor(const Data::MappedRead& read,
                                                             double scoreDiff) const = 0;
    virtual double EmissionLLMoment(MoveType move, const uint8_t& previous, const uint8_t& current,
                                    bool secondMoment) const = 0;
    virtual const ModelConfig& Model() const = 0;

    size_t Start() const { return start_; }
    size_t End() const { return end_; }
    bool PinStart() const { return pinStart_; }
    bool PinEnd() const { return pinEnd_; }

    /// Whether the strand span [start, end) touches the window; a span that
    /// meets it only at a border counts only on a pinned side.
    bool InRange(size_t start, size_t end) const;

    /// Mean and variance of the log-likelihood that site i contributes.
    std::pair<double, double> SiteNormalParameters(size_t i) const;

    /// The sums over every site but the last.
    std::pair<double, double> NormalParameters() const;

    /// The bases of the window.
    operator std::string() const;

    /// The site of `base` followed by `next` under the template's model:
    /// entry 0 of its positions of the two letters.
    TemplatePosition Site(char base, char next) const;
    /// Appends the model's positions of the letters.
    void AppendPositions(const std::string& bases, std::vector<TemplatePosition>* out) const;

protected:
    size_t start_;
    size_t end_;
    bool pinStart_;
    bool pinEnd_;

private:
    // What the model answered, for the views that every mutation test
    // builds; a template is used by one thread at a time.
    mutable SiteCache sites_;
};

std::ostream& operator<<(std::ostream& out, const AbstractTemplate& tpl);

/// A read's window of the template, owning its model and positions.
class Template : public AbstractTemplate
{
public:
    /// tpl is the window's own sequence, of length end - start.
    Template(const std::string& tpl, std::unique_ptr<ModelConfig>&& model, size_t start, size_t end,
             bool pinStart, bool pinEnd);
    /// The whole string, both sides pinned.
    Template(const std::string& tpl, std::unique_ptr<ModelConfig>&& model);

    size_t Length() const override { return positions_.size(); }
    const TemplatePosition& operator[](size_t i) const override { return positions_[i]; }

    /// Rebuilds the changed positions and their left neighbour, moves the
    /// window and throws TemplateTooSmall below two positions. A longer
    /// deletion or substitution that reaches past an unpinned border changes
    /// the window's part of it, and the window keeps the bases of its own
    /// that remain; one that reaches past a pinned border (beyond the
    /// strand) is refused with std::invalid_argument before anything
    /// changes.
    bool ApplyMutation(const Mutation& mutation) override;

    std::unique_ptr<AbstractRecursor> CreateRecursor(const Data::MappedRead& read,
                                                     double scoreDiff) const override;
    double EmissionLLMoment(MoveType move, const uint8_t& previous, const uint8_t& current,
                            bool secondMoment) const override;
    const ModelConfig& Model() const override { return *model_; }

private:
    /// The mutation, in window positions, applied to the positions.
    void ApplyInWindow(const Mutation& local);
    /// The window bookkeeping of the mutation (in strand positions).
    void MoveWindow(const Mutation& mutation);

    TemplatePosition LastSite(char base) const;

    std::unique_ptr<ModelConfig> model_;
    std::vector<TemplatePosition> positions_;
};

/// A read-only view of a master template with one mutation (in the master's
/// own positions) applied; it stores only the positions that differ. The
/// master must outlive the view unchanged.
class MutatedTemplate : public AbstractTemplate
{
public:
    MutatedTemplate(const AbstractTemplate& master, const Mutation& mutation);

    size_t Length() const override;
    const TemplatePosition& operator[](size_t i) const override;

    /// Throws std::runtime_error: a view cannot change.
    bool ApplyMutation(const Mutation& mutation) override;

    std::unique_ptr<AbstractRecursor> CreateRecursor(const Data::MappedRead& read,
                                                     double scoreDiff) const override;
    double EmissionLLMoment(MoveType move, const uint8_t& previous, const uint8_t& current,
                            bool secondMoment) const override;
    const ModelConfig& Model() const override { return master_.Model(); }

    size_t MutationStart() const { return mutation_.Start; }
    size_t MutationEnd() const { return mutation_.End(); }
    int LengthDiff() const { return lengthDiff_; }
    ::Zorvik::Consensus::MutationType MutationType() const { return mutation_.Type; }

private:
    const AbstractTemplate& master_;
    Mutation mutation_;
    size_t firstChanged_;
    int lengthDiff_;
    std::vector<TemplatePosition> changed_;
};

/// The view of `master` with `mutation` (in strand positions) applied, or
/// none when the mutation misses the window.
std::optional<MutatedTemplate> Mutate(const AbstractTemplate& master, const Mutation& mutation);

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_TEMPLATE_H
