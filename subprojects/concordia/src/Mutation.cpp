/*
 * Represents single template edits and the operations on them: the named factories pick a
 * constructor, and the constructors fix Length so that End() is the exclusive end of the replaced
 * span. Translate clips an edit into a window, SiteComparer gives the one site order, and
 * ApplyMutations relies on that order to apply a whole set right to left. ScoredMutation adds the
 * score a polishing pass found.
 */
#include "Mutation.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <boost/numeric/conversion/cast.hpp>

namespace Zorvik {
namespace Consensus {

Mutation Mutation::Deletion(size_t start, size_t length)
{
    return Mutation{MutationType::DELETION, start, length};
}

Mutation Mutation::Insertion(size_t start, char base)
{
    return Mutation{MutationType::INSERTION, start, base};
}

Mutation Mutation::Insertion(size_t start, std::string bases)
{
    return Mutation{MutationType::INSERTION, start, std::move(bases)};
}

Mutation Mutation::Substitution(size_t start, char base)
{
    return Mutation{MutationType::SUBSTITUTION, start, base};
}

Mutation Mutation::Substitution(size_t start, std::string bases)
{
    return Mutation{MutationType::SUBSTITUTION, start, std::move(bases)};
}

Mutation::Mutation(MutationType type, size_t start, size_t length)
    : Bases{}, Type{type}, Start{start}, Length{length}
{
}

// An insertion replaces nothing, so its Length is 0 and End() equals Start; a one-base
// substitution or deletion spans one base.
Mutation::Mutation(MutationType type, size_t start, char base)
    : Bases(1, base), Type{type}, Start{start}, Length{type == MutationType::INSERTION ? 0u : 1u}
{
}

// Any type but insertion spans as many bases as it carries, so Substitution(4, "GT") covers
// positions 4 and 5.
Mutation::Mutation(MutationType type, size_t start, std::string bases)
    : Bases{std::move(bases)}, Type{type}, Start{start}, Length{0}
{
    if (Type != MutationType::INSERTION) Length = Bases.size();
}

bool Mutation::IsScored() const { return false; }

bool Mutation::operator==(const Mutation& other) const
{
    if (Type != other.Type || Start != other.Start) return false;
    if (Type == MutationType::DELETION) return Length == other.Length;
    return Bases == other.Bases;
}

std::string Mutation::ToString() const
{
    std::ostringstream out;
    if (Type == MutationType::DELETION)
        out << "Mutation::Deletion(" << Start << ", " << Length << ")";
    else if (Type == MutationType::INSERTION)
        out << "Mutation::Insertion(" << Start << ", \"" << Bases << "\")";
    else
        out << "Mutation::Substitution(" << Start << ", \"" << Bases << "\")";
    return out.str();
}

int Mutation::LengthDiff() const
{
    // Bases added minus bases removed: Insertion(4, "AC") gives +2, Deletion(4, 3) gives -3,
    // Substitution(4, "GT") gives 0.
    return boost::numeric_cast<int>(Bases.size()) - boost::numeric_cast<int>(Length);
}

std::optional<Mutation> Mutation::Translate(size_t windowStart, size_t windowLength) const
{
    // The extra one lets an insertion sitting exactly on either window edge count as inside. With
    // window [10, 20): Deletion(8, 5) clips to [10, 13) and becomes Deletion(0, 3);
    // Substitution(18, "ACGT") keeps "AC" as Substitution(8, "AC"); Insertion(20, "G") becomes
    // Insertion(10, "G").
    const size_t ins = Type == MutationType::INSERTION ? 1 : 0;
    const size_t windowEnd = windowStart + windowLength;
    if (End() + ins < windowStart) return std::nullopt;
    if (!(Start < windowEnd + ins)) return std::nullopt;
    const size_t s = std::max(windowStart, Start);
    const size_t e = std::min(End(), windowEnd);
    if (Type == MutationType::INSERTION) return Mutation::Insertion(s - windowStart, Bases);
    // A deletion or substitution that only touches a window edge clips to an empty span and is
    // dropped.
    if (e == s) return std::nullopt;
    if (Type == MutationType::DELETION) return Mutation::Deletion(s - windowStart, e - s);
    return Mutation::Substitution(s - windowStart, Bases.substr(s - Start, e - s));
}

bool Mutation::SiteComparer(const Mutation& left, const Mutation& right)
{
    // Insertion(5, ...) has End 5 and sorts before Deletion(5, 1) with End 6; Deletion(3, 2) and
    // Insertion(5, ...) share End 5, and the smaller Start puts the deletion first. Two
    // non-deletions at the same site are equivalent.
    if (left.End() != right.End()) return left.End() < right.End();
    if (left.Start != right.Start) return left.Start < right.Start;
    return left.Type == MutationType::DELETION && right.Type != MutationType::DELETION;
}

ScoredMutation::ScoredMutation(const Mutation& mutation, double score)
    : Mutation{mutation}, Score{score}
{
}

bool ScoredMutation::IsScored() const { return true; }

bool ScoredMutation::operator==(const Mutation&) const { return false; }

bool ScoredMutation::operator==(const ScoredMutation& other) const
{
    return Score == other.Score && Mutation::operator==(other);
}

std::string ScoredMutation::ToString() const { return Mutation::ToString(); }

std::string ApplyMutations(const std::string& tpl, std::vector<Mutation>* mutations)
{
    // A null or empty list returns tpl unchanged; an empty tpl still gets its list sorted.
    if (mutations == nullptr || mutations->empty()) return tpl;
    std::sort(mutations->begin(), mutations->end(), Mutation::SiteComparer);
    if (tpl.empty()) return {};
    std::string result = tpl;
    // Walking the sorted list backwards edits later sites first, so earlier starts still index the
    // original text: "ACGT" with Substitution(1, "T") and Insertion(3, "G") becomes "ACGGT", then
    // "ATGGT". A deletion replaces its span with its empty Bases.
    for (auto it = mutations->crbegin(); it != mutations->crend(); ++it) {
        if (it->Type == MutationType::INSERTION)
            result.insert(it->Start, it->Bases);
        else
            result.replace(it->Start, it->Length, it->Bases);
    }
    return result;
}

std::ostream& operator<<(std::ostream& out, MutationType type)
{
    switch (type) {
        case MutationType::DELETION:
            return out << "MutationType::DELETION";
        case MutationType::INSERTION:
            return out << "MutationType::INSERTION";
        case MutationType::SUBSTITUTION:
            return out << "MutationType::SUBSTITUTION";
    }
    throw std::invalid_argument("invalid MutationType");
}

std::ostream& operator<<(std::ostream& out, const Mutation& mutation)
{
    // The qualified call skips virtual dispatch and prints only the mutation part.
    return out << mutation.Mutation::ToString();
}

std::ostream& operator<<(std::ostream& out, const ScoredMutation& mutation)
{
    return out << "ScoredMutation(" << mutation.Mutation::ToString() << ", '" << mutation.Score
               << "')";
}

}  // namespace Consensus
}  // namespace Zorvik
