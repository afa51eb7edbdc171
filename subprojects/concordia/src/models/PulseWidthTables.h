#ifndef CONCORDIA_MODELS_PULSEWIDTHTABLES_H
#define CONCORDIA_MODELS_PULSEWIDTHTABLES_H

// The parameter tables of the pulse-width models, and the rule that
// completes a chemistry's tables from the rows its documentation lists.
//
// The documentation of the T/Q5-D5.1, T/Q5-D5.2 and T/Q6-D6/5.0 chemistries
// gives only a few contexts of the transition-coefficient and emission
// tables. The built-in tables hold those rows exactly as listed; every other
// row copies a listed row with the bases relabelled:
//
// - each chemistry's file names, per table and per context, the listed
//   context that the row copies (a small table, with its reasons there):
//   homopolymer contexts copy a listed homopolymer context and the others a
//   listed non-homopolymer one, because a repeated base behaves unlike a base
//   change; only where a move has no listed row of the needed kind does the
//   row of the other kind serve;
// - a transition row is copied as it stands: its coefficients belong to the
//   context, not to a base;
// - a context documented only by its four transition values at one ratio s
//   (TT of T/Q5-D5.2) keeps the coefficients c1..c3 of the row it would
//   copy and takes the intercepts c0 that give exactly those values: MATCH
//   weighs 1, so each move's weight is its value over MATCH's, and each row
//   gets c0 = ln(value / MATCH's value) - (c1·s + c2·s² + c3·s³); three
//   ratios fix the three intercepts. The fitted row is then built in like a
//   listed one;
// - an emission row is copied with its read bases renamed by the relabelling
//   that turns the listed context into the target (Relabelling below), pulse
//   widths unchanged, so the mass stays on the same role: the matched or
//   repeated base, the base before it, the other bases;
// - the copy is then forced to the chemistry's fixed bounds
//   (EmissionBounds): entries its zero pattern rules out become 0, entries it
//   requires positive that came out 0 become its least positive entry, and a
//   row so changed that no longer sums to 1 within the tolerance is divided
//   by its sum.
//
// A chemistry bundle's model file, when present, supplies the exact tables
// and takes precedence over these.

#include <array>
#include <cstddef>
#include <cstdint>

#include "SNR.h"
#include "TemplatePosition.h"

namespace Zorvik {
namespace Consensus {

/// Contexts of the pulse-width models: 4 × first base + second base
/// (NCBI2na; A 0, C 1, G 2, T 3).
namespace PwContext {
enum : uint8_t
{
    AA, AC, AG, AT, CA, CC, CG, CT, GA, GC, GG, GT, TA, TC, TG, TT
};
}  // namespace PwContext

/// Which channel's signal-to-noise ratio drives a context's transitions.
enum struct SnrChannelRule : uint8_t
{
    A_CHANNEL,   ///< the A channel for every context
    SECOND_BASE  ///< the channel of the context's second base
};

/// The tables of one pulse-width chemistry.
struct PulseWidthTables
{
    /// Each channel is clamped to [SnrMin, SnrMax]; the simulator draws
    /// within them.
    Data::SNR SnrMin;
    Data::SNR SnrMax;
    SnrChannelRule Channel;
    /// By context, then the SAME_BASE_INSERT, OTHER_BASE_INSERT and DELETION
    /// rows, then the coefficients c0..c3 of the cubic in the ratio.
    double TransitionCoefficients[16][3][4];
    /// By move (MATCH, SAME_BASE_INSERT, OTHER_BASE_INSERT), context and
    /// read outcome (base + 4 × (pulse-width class − 1)).
    double Emissions[3][16][12];
};

/// A context's transition coefficients as listed.
struct ListedTransitions
{
    uint8_t Context;
    double Coefficients[3][4];
};

/// An emission row as listed.
struct ListedEmissions
{
    MoveType Move;
    uint8_t Context;
    double Entries[12];
};

/// For every context, the listed context whose row it copies (itself when
/// listed): the transition rows, then the emission rows of each emitting
/// move.
struct RowSources
{
    uint8_t Transitions[16];
    uint8_t Emissions[3][16];
};

/// What a chemistry documents of its emission rows beyond the listed ones.
struct EmissionBounds
{
    /// Whether the rows follow the zero pattern of InZeroPattern.
    bool ZeroPattern;
    /// The least positive entry: the value of an entry that must be positive
    /// and came out 0.
    double LeastPositive;
    /// How far a row forced to the pattern may sum from 1 before it is
    /// divided by its sum.
    double SumTolerance;
};

/// The zero pattern of a chemistry that never emits an A or a G of pulse
/// width 1, whose same-base insertions emit only the context's second base
/// and whose other-base insertions never emit it.
constexpr bool InZeroPattern(size_t move, size_t context, size_t outcome)
{
    const size_t base = outcome % 4;
    const size_t second = context % 4;
    if (outcome == 0 || outcome == 2) return true;
    if (move == static_cast<size_t>(MoveType::SAME_BASE_INSERT)) return base != second;
    if (move == static_cast<size_t>(MoveType::OTHER_BASE_INSERT)) return base == second;
    return false;
}

/// The relabelling of bases that turns context `from` into context `to`,
/// as to[base of from's row] = base of to's row. The second base becomes the
/// second base, and the first the first when both contexts are
/// non-homopolymers; it is at most two exchanges of labels, so bases that
/// need not move keep theirs.
constexpr std::array<uint8_t, 4> Relabelling(uint8_t from, uint8_t to)
{
    std::array<uint8_t, 4> label{0, 1, 2, 3};
    auto exchange = [&label](uint8_t a, uint8_t b) {
        for (size_t i = 0; i < 4; ++i) {
            if (label[i] == a)
                label[i] = b;
            else if (label[i] == b)
                label[i] = a;
        }
    };
    const uint8_t x0 = from / 4;
    const uint8_t y0 = from % 4;
    const uint8_t x = to / 4;
    const uint8_t y = to % 4;
    exchange(y0, y);
    if (x0 != y0 && x != y && label[x0] != x) exchange(label[x0], x);
    return label;
}

namespace internal {

template <size_t N>
constexpr const ListedTransitions& FindListed(const ListedTransitions (&rows)[N], uint8_t context)
{
    for (size_t i = 0; i < N; ++i)
        if (rows[i].Context == context) return rows[i];
    throw "a row source names a context that is not listed";  // stops the compilation
}

template <size_t N>
constexpr const ListedEmissions& FindListed(const ListedEmissions (&rows)[N], size_t move,
                                            uint8_t context)
{
    for (size_t i = 0; i < N; ++i)
        if (static_cast<size_t>(rows[i].Move) == move && rows[i].Context == context) return rows[i];
    throw "a row source names a row that is not listed";  // stops the compilation
}

/// Forces a copied row to the bounds (see the file comment).
constexpr void ForceToBounds(double (&row)[12], size_t move, size_t context,
                             const EmissionBounds& bounds)
{
    if (!bounds.ZeroPattern) return;
    bool changed = false;
    for (size_t o = 0; o < 12; ++o) {
        if (InZeroPattern(move, context, o)) {
            changed = changed || row[o] != 0.0;
            row[o] = 0.0;
        } else if (!(row[o] > 0.0)) {
            changed = true;
            row[o] = bounds.LeastPositive;
        }
    }
    if (!changed) return;
    double sum = 0.0;
    for (size_t o = 0; o < 12; ++o)
        sum += row[o];
    const double deviation = sum > 1.0 ? sum - 1.0 : 1.0 - sum;
    if (deviation <= bounds.SumTolerance) return;
    for (size_t o = 0; o < 12; ++o)
        row[o] /= sum;
}

}  // namespace internal

/// A chemistry's complete tables from its listed rows and row sources.
template <size_t NT, size_t NE>
constexpr PulseWidthTables CompleteTables(const Data::SNR& lo, const Data::SNR& hi,
                                          SnrChannelRule channel,
                                          const ListedTransitions (&transitions)[NT],
                                          const ListedEmissions (&emissions)[NE],
                                          const RowSources& sources, const EmissionBounds& bounds)
{
    PulseWidthTables tables{lo, hi, channel, {}, {}};
    for (uint8_t c = 0; c < 16; ++c) {
        const auto& listed = internal::FindListed(transitions, sources.Transitions[c]);
        for (size_t row = 0; row < 3; ++row)
            for (size_t k = 0; k < 4; ++k)
                tables.TransitionCoefficients[c][row][k] = listed.Coefficients[row][k];
    }
    for (size_t move = 0; move < 3; ++move) {
        for (uint8_t c = 0; c < 16; ++c) {
            const uint8_t source = sources.Emissions[move][c];
            const auto& listed = internal::FindListed(emissions, move, source);
            const auto label = Relabelling(source, c);
            double row[12] = {};
            for (size_t o = 0; o < 12; ++o)
                row[o - o % 4 + label[o % 4]] = listed.Entries[o];
            if (source != c) internal::ForceToBounds(row, move, c, bounds);
            for (size_t o = 0; o < 12; ++o)
                tables.Emissions[move][c][o] = row[o];
        }
    }
    return tables;
}

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_MODELS_PULSEWIDTHTABLES_H
