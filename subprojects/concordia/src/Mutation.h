#ifndef CONCORDIA_MUTATION_H
#define CONCORDIA_MUTATION_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Zorvik {
namespace Consensus {

enum struct MutationType : uint8_t
{
    DELETION = 0,
    INSERTION = 1,
    SUBSTITUTION = 2
};

/// One edit of a template: delete `Length` bases at `Start`, insert `Bases`
/// before `Start`, or replace the `Length` bases at `Start` by `Bases`.
class Mutation
{
public:
    std::string Bases;
    MutationType Type;
    size_t Start;
    size_t Length;

    static Mutation Deletion(size_t start, size_t length);
    static Mutation Insertion(size_t start, char base);
    static Mutation Insertion(size_t start, std::string bases);
    static Mutation Substitution(size_t start, char base);
    static Mutation Substitution(size_t start, std::string bases);

    /// (type, start, length): a deletion.
    Mutation(MutationType type, size_t start, size_t length);
    /// (type, start, base): length 1 unless an insertion.
    Mutation(MutationType type, size_t start, char base);
    /// (type, start, bases): length the number of bases unless an insertion.
    Mutation(MutationType type, size_t start, std::string bases);

    virtual ~Mutation() = default;
    Mutation(const Mutation&) = default;
    Mutation(Mutation&&) = default;
    Mutation& operator=(const Mutation&) = default;
    Mutation& operator=(Mutation&&) = default;

    virtual bool IsScored() const;

    /// Type and Start equal and, for a deletion, Length; otherwise Bases.
    virtual bool operator==(const Mutation& other) const;

    virtual std::string ToString() const;

    /// Exclusive end of the replaced span; Start for an insertion.
    size_t End() const { return Start + Length; }

    /// Change of template length; boost::numeric::positive_overflow when a
    /// count exceeds the range of int.
    int LengthDiff() const;

    /// The part of this mutation inside [windowStart, windowStart +
    /// windowLength), in window positions; none when nothing falls inside.
    std::optional<Mutation> Translate(size_t windowStart, size_t windowLength) const;

    /// The order of every sort of mutations: by End, then Start, then a
    /// deletion before the other types.
    static bool SiteComparer(const Mutation& left, const Mutation& right);
};

/// A mutation with the integrator's log-likelihood of the template that has
/// it applied.
class ScoredMutation : public Mutation
{
public:
    double Score;

    ScoredMutation(const Mutation& mutation, double score);

    bool IsScored() const override;
    /// A scored mutation never equals one passed as a plain mutation.
    bool operator==(const Mutation& other) const override;
    /// Equal scores (NaN equals nothing) and equal mutation parts.
    bool operator==(const ScoredMutation& other) const;
    std::string ToString() const override;
};

/// tpl with the mutations applied, right to left so that every position is
/// a position of tpl; sorts the vector in place with SiteComparer. A start
/// beyond the string throws std::out_of_range.
std::string ApplyMutations(const std::string& tpl, std::vector<Mutation>* mutations);

std::ostream& operator<<(std::ostream& out, MutationType type);
std::ostream& operator<<(std::ostream& out, const Mutation& mutation);
std::ostream& operator<<(std::ostream& out, const ScoredMutation& mutation);

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_MUTATION_H
