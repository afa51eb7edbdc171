#ifndef CONCORDIA_RECURSOR_H
#define CONCORDIA_RECURSOR_H

// The forward-backward recursion of every consensus model, compiled or read
// from a model file. A model's recursor derives from Recursor<Derived> and
// supplies the two emission hooks as const members,
//
//   double MatchEmissionPr(uint8_t readCode, uint8_t first, uint8_t second) const;
//   double InsertionEmissionPr(MoveType move, uint8_t readCode, uint8_t first,
//                              uint8_t second) const;
//
// (first and second are NCBI4na template codes; an ambiguous code stands for
// the mean over its bases) and CounterWeightCorrection. The hooks are reached
// through the derived type, so they inline into the loops below: no virtual
// call per cell.
//
// Matrices have N + 1 rows (row i: read bases 0..i-1 emitted) and L + 1
// columns (column j: template positions 0..j-1 passed). The first read base
// always matches template position 0 and the last read base position L - 1,
// neither with a transition factor. Every emission factor carries the
// counter weight cw, which CounterWeightCorrection removes again.
//
// Cells below a column's running maximum divided by the band ratio do not
// widen the band. A value that is not a number never counts as significant
// (it neither extends a column's walk nor keeps a row in the next band): a
// NaN anywhere ends in a non-finite likelihood, which the evaluator treats
// as a failed read, so there is nothing to gain from following it.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "AbstractRecursor.h"
#include "ScaledMatrix.h"
#include "StateError.h"
#include "Template.h"
#include "TemplatePosition.h"

namespace Zorvik {
namespace Consensus {

/// The counter weight of a model with `contexts` transition contexts:
/// 1 / mean over contexts of exp(expected log emission probability per
/// template base passed). transition(c, move) is the model's transition
/// probability, entropy(c, move) the sum of p ln p over its emission
/// probabilities of that move (MATCH, SAME_BASE_INSERT, OTHER_BASE_INSERT).
template <typename Transition, typename Entropy>
double ComputeCounterWeight(Transition&& transition, Entropy&& entropy, size_t contexts)
{
    double sum = 0.0;
    for (size_t c = 0; c < contexts; ++c) {
        const double t0 = transition(c, MoveType::MATCH);
        const double t1 = transition(c, MoveType::SAME_BASE_INSERT);
        const double t2 = transition(c, MoveType::OTHER_BASE_INSERT);
        const double t3 = transition(c, MoveType::DELETION);
        const double h0 = entropy(c, MoveType::MATCH);
        const double h1 = entropy(c, MoveType::SAME_BASE_INSERT);
        const double h2 = entropy(c, MoveType::OTHER_BASE_INSERT);
        const double sI = t1 + t2;
        const double sD = t0 + t3;
        const double a = (h2 * t2) / sI + (t1 * h1) / sI;
        const double b = (h0 * t0) / sD + (0 * t3) / sD;
        sum += std::exp((a * sI) / sD + b);
    }
    return 1.0 / (sum * (1.0 / static_cast<double>(contexts)));
}

template <typename Derived>
class Recursor : public AbstractRecursor
{
public:
    /// readCodes: one code per read base, made by the model's read encoding.
    Recursor(Data::MappedRead&& mappedRead, double scoreDiff, std::vector<uint8_t>&& codes,
             double weight);

    int FillAlphaBeta(const AbstractTemplate& tpl, ScaledMatrix& alpha, ScaledMatrix& beta,
                      double tolerance) const override;
    void FillAlpha(const AbstractTemplate& tpl, const ScaledMatrix& guide,
                   ScaledMatrix& alpha) const override;
    void FillBeta(const AbstractTemplate& tpl, const ScaledMatrix& guide,
                  ScaledMatrix& beta) const override;
    double LinkAlphaBeta(const AbstractTemplate& tpl, const ScaledMatrix& alpha, size_t alphaColumn,
                         const ScaledMatrix& beta, size_t betaColumn,
                         size_t templateColumn) const override;
    void ExtendAlpha(const AbstractTemplate& tpl, const ScaledMatrix& alpha, size_t beginColumn,
                     ScaledMatrix& extension, size_t numColumns) const override;
    void ExtendBeta(const AbstractTemplate& tpl, const ScaledMatrix& beta, size_t endColumn,
                    ScaledMatrix& extension, int lengthDiff) const override;

    /// r_0 .. r_{N-1}.
    const std::vector<uint8_t> readCodes;
    /// cw, the factor of every emission.
    const double counterWeight;

private:
    const Derived& Self() const { return static_cast<const Derived&>(*this); }

    /// MatchEmissionPr(x, first, second) × cw of every read code x.
    const double* MatchEmissions(uint8_t first, uint8_t second) const;
    /// InsertionEmissionPr × cw of every read code x: SAME_BASE_INSERT at
    /// x, OTHER_BASE_INSERT at numCodes_ + x.
    const double* InsertionEmissions(uint8_t first, uint8_t second) const;
    /// The row of the context from the cache, filled by `fill` on first use.
    template <typename Fill>
    const double* CachedRow(std::unique_ptr<double[]>* rows, std::vector<double>* scratch,
                            size_t size, uint8_t first, uint8_t second, Fill&& fill) const;

    /// Widens [begin, end) by the significant rows of the matrix's used
    /// range at the column (when it has one).
    void WidenBand(const ScaledMatrix& matrix, size_t column, size_t* begin, size_t* end) const;

    static double Cell(const SparseColumn* column, size_t row)
    {
        return column != nullptr ? column->Get(row) : 0.0;
    }

    /// One more than the largest read code: the codes whose emissions a
    /// column needs.
    size_t numCodes_;

    // Every column of every fill and mutation test needs the emissions of
    // its two contexts, and a template has few distinct contexts: the rows
    // are computed once per context of two 4-bit codes and kept (the same
    // products, so the same values). A recursor is used by one thread at a
    // time, so the cache needs no lock. Codes beyond 4 bits (no model makes
    // them) are computed into the scratch rows every time.
    mutable std::unique_ptr<double[]> matchRows_[16 * 16];
    mutable std::unique_ptr<double[]> insertionRows_[16 * 16];
    mutable std::vector<double> matchScratch_;
    mutable std::vector<double> insertionScratch_;
};

// ---------------------------------------------------------------------------

namespace internal {

/// A column's stored rows for reading without a call per cell: 0 outside
/// them, and everywhere for an absent column (as SparseColumn::Get).
class ColumnReader
{
public:
    explicit ColumnReader(const SparseColumn* column)
    {
        if (column == nullptr) return;
        entries_ = column->Entries();
        begin_ = column->BeginRow();
        size_ = column->EndRow() - begin_;
    }

    double operator[](size_t row) const
    {
        return row - begin_ < size_ ? entries_[row - begin_] : 0.0;
    }

private:
    const double* entries_ = nullptr;
    size_t begin_ = 0;
    size_t size_ = 0;
};

/// The column being computed: cells are read and written in place, and a
/// row outside the stored rows goes through SparseColumn::Set, which grows
/// the column.
class ColumnWriter
{
public:
    explicit ColumnWriter(SparseColumn* column) : column_{column} { Refresh(); }

    double operator[](size_t row) const
    {
        return row - begin_ < size_ ? entries_[row - begin_] : 0.0;
    }

    void Set(size_t row, double value)
    {
        if (row - begin_ < size_) {
            entries_[row - begin_] = value;
        } else {
            column_->Set(row, value);
            Refresh();
        }
    }

private:
    void Refresh()
    {
        entries_ = column_->Entries();
        begin_ = column_->BeginRow();
        size_ = column_->EndRow() - begin_;
    }

    SparseColumn* column_;
    double* entries_ = nullptr;
    size_t begin_ = 0;
    size_t size_ = 0;
};

}  // namespace internal

template <typename Derived>
Recursor<Derived>::Recursor(Data::MappedRead&& mappedRead, double scoreDiff,
                            std::vector<uint8_t>&& codes, double weight)
    : AbstractRecursor{std::move(mappedRead), scoreDiff}
    , readCodes{std::move(codes)}
    , counterWeight{weight}
    , numCodes_{readCodes.empty() ? 0u
                                  : static_cast<size_t>(
                                        *std::max_element(readCodes.begin(), readCodes.end())) +
                                        1}
{
}

template <typename Derived>
template <typename Fill>
const double* Recursor<Derived>::CachedRow(std::unique_ptr<double[]>* rows,
                                           std::vector<double>* scratch, size_t size,
                                           uint8_t first, uint8_t second, Fill&& fill) const
{
    if (first >= 16 || second >= 16) {
        scratch->resize(size);
        fill(scratch->data());
        return scratch->data();
    }
    std::unique_ptr<double[]>& row = rows[16 * first + second];
    if (row == nullptr) {
        // Stored only once filled: a hook that throws leaves no row behind.
        auto values = std::make_unique<double[]>(size);
        fill(values.get());
        row = std::move(values);
    }
    return row.get();
}

template <typename Derived>
const double* Recursor<Derived>::MatchEmissions(uint8_t first, uint8_t second) const
{
    return CachedRow(matchRows_, &matchScratch_, numCodes_, first, second, [&](double* out) {
        for (size_t x = 0; x < numCodes_; ++x)
            out[x] = Self().MatchEmissionPr(static_cast<uint8_t>(x), first, second) * counterWeight;
    });
}

template <typename Derived>
const double* Recursor<Derived>::InsertionEmissions(uint8_t first, uint8_t second) const
{
    return CachedRow(insertionRows_, &insertionScratch_, 2 * numCodes_, first, second,
                     [&](double* out) {
                         for (size_t x = 0; x < numCodes_; ++x) {
                             const auto code = static_cast<uint8_t>(x);
                             out[x] = Self().InsertionEmissionPr(MoveType::SAME_BASE_INSERT, code,
                                                                 first, second) *
                                      counterWeight;
                             out[numCodes_ + x] =
                                 Self().InsertionEmissionPr(MoveType::OTHER_BASE_INSERT, code,
                                                            first, second) *
                                 counterWeight;
                         }
                     });
}

template <typename Derived>
void Recursor<Derived>::WidenBand(const ScaledMatrix& matrix, size_t column, size_t* begin,
                                  size_t* end) const
{
    if (matrix.IsNull()) return;
    const auto used = matrix.UsedRowRange(column);
    if (used.first >= used.second) return;
    const internal::ColumnReader col{matrix.ColumnAt(column)};
    const auto first = static_cast<int32_t>(used.first);
    const auto last = static_cast<int32_t>(used.second);

    // The first occurrence of the column's maximum, then the rows on either
    // side that stay within the band ratio of it.
    double maximum = col[static_cast<size_t>(first)];
    int32_t peak = first;
    for (int32_t r = first + 1; r < last; ++r) {
        const double v = col[static_cast<size_t>(r)];
        if (v > maximum) {
            maximum = v;
            peak = r;
        }
    }
    const double threshold = maximum / bandRatio;
    int32_t newBegin = peak;
    for (int32_t r = first; r < peak; ++r) {
        if (col[static_cast<size_t>(r)] >= threshold) {
            newBegin = r;
            break;
        }
    }
    int32_t newEnd = peak;
    for (int32_t r = last - 1; r >= peak; --r) {
        if (col[static_cast<size_t>(r)] >= threshold) {
            newEnd = r + 1;
            break;
        }
    }
    *begin = std::min(*begin, static_cast<size_t>(newBegin));
    *end = std::max(*end, static_cast<size_t>(newEnd));
}

template <typename Derived>
int Recursor<Derived>::FillAlphaBeta(const AbstractTemplate& tpl, ScaledMatrix& alpha,
                                     ScaledMatrix& beta, double tolerance) const
{
    const size_t L = tpl.Length();
    if (L == 0) throw std::runtime_error("template length is 0, invalid state!");
    const size_t N = readCodes.size();

    FillAlpha(tpl, ScaledMatrix::Null(), alpha);
    FillBeta(tpl, alpha, beta);

    // When the first pass used many cells the bands were wide: let each
    // matrix guide the other before the first comparison.
    const auto cap = std::max<size_t>(
        100, static_cast<size_t>((static_cast<double>(N + 1) * 0.04) *
                                     static_cast<double>(L + 1) +
                                 0.5));
    int refills = 0;
    if (alpha.UsedEntries() >= cap || beta.UsedEntries() >= cap) {
        FillAlpha(tpl, beta, alpha);
        FillBeta(tpl, alpha, beta);
        FillAlpha(tpl, beta, alpha);
        refills = 3;
    }

    const double correction = CounterWeightCorrection(N);
    double difference = 0.0;
    double llBeta = 0.0;
    while (true) {
        const double llAlpha = std::log(alpha.Get(N, L)) + alpha.LogProdScales() + correction;
        llBeta = std::log(beta.Get(0, 0)) + beta.LogProdScales() + correction;
        difference = std::abs(1.0 - llAlpha / llBeta);
        if (tolerance >= difference) break;
        if (refills % 2 == 1)
            FillBeta(tpl, alpha, beta);
        else
            FillAlpha(tpl, beta, alpha);
        ++refills;
        if (refills == 6) break;
    }
    if (difference > tolerance || std::abs(llBeta) > std::numeric_limits<double>::max() ||
        std::isnan(llBeta))
        throw Exception::AlphaBetaMismatch{};
    return refills;
}

template <typename Derived>
void Recursor<Derived>::FillAlpha(const AbstractTemplate& tpl, const ScaledMatrix& guide,
                                  ScaledMatrix& alpha) const
{
    const size_t N = readCodes.size();
    const size_t L = tpl.Length();
    const uint8_t* codes = readCodes.data();

    alpha.ResetColumn(0, 0, 1);
    alpha.Set(0, 0, 1.0);
    alpha.NormalizeColumn(0, 0, 1, 1.0);

    size_t hintBegin = 1;
    size_t hintEnd = 1;
    double prevMatch = 1.0;
    double prevDeletion = 0.0;
    uint8_t prevCode = 1;
    for (size_t j = 1; j < L; ++j) {
        const TemplatePosition& cur = tpl[j - 1];
        size_t begin = hintBegin;
        size_t end = hintEnd;
        WidenBand(guide, j, &begin, &end);
        WidenBand(alpha, j, &begin, &end);
        const uint8_t nextCode = tpl[j].BaseCode;
        alpha.ResetColumn(j, begin, end);

        double maximum = 0.0;
        double threshold = 0.0;
        size_t computedEnd = begin;
        if (begin < N) {
            const double* match = MatchEmissions(prevCode, cur.BaseCode);
            const double* insertion = InsertionEmissions(cur.BaseCode, nextCode);
            const double* otherInsertion = insertion + numCodes_;
            const double sameInsert = cur.SameBaseInsert;
            const double otherInsert = cur.OtherBaseInsert;
            const internal::ColumnReader prev{alpha.ColumnAt(j - 1)};
            internal::ColumnWriter col{alpha.ColumnAt(j)};
            // The cell above and the left neighbour's cell above row i are
            // those of row i - 1, carried from one row to the next.
            double above = begin >= 1 ? col[begin - 1] : 0.0;
            double prevAbove = begin >= 1 ? prev[begin - 1] : 0.0;
            for (size_t i = begin;; ++i) {
                const double left = prev[i];
                double v = 0.0;
                if (i >= 1) v += (prevAbove * prevMatch) * match[codes[i - 1]];
                if (i >= 2) {
                    const uint8_t r = codes[i - 1];
                    v += (above * sameInsert) * insertion[r];
                    v += (above * otherInsert) * otherInsertion[r];
                }
                if (j >= 2) v += left * prevDeletion;
                col.Set(i, v);
                above = v;
                prevAbove = left;
                if (v > maximum) {
                    maximum = v;
                    threshold = v / bandRatio;
                }
                computedEnd = i + 1;
                if (i + 1 == N) break;
                if (!(v >= threshold) && !(i + 1 < end)) break;
            }
            hintBegin = computedEnd;
            for (size_t i = begin; i < computedEnd; ++i) {
                if (col[i] >= threshold) {
                    hintBegin = i;
                    break;
                }
            }
            hintEnd = computedEnd;
        } else {
            hintBegin = hintEnd = begin;
        }
        alpha.NormalizeColumn(j, begin, computedEnd, maximum);
        prevMatch = cur.Match;
        prevDeletion = cur.Deletion;
        prevCode = cur.BaseCode;
    }

    // The last read base matches the last template position.
    double last = 0.0;
    if (N > 0)
        last = alpha.Get(N - 1, L - 1) *
               (Self().MatchEmissionPr(readCodes[N - 1], prevCode, tpl[L - 1].BaseCode) *
                counterWeight);
    alpha.ResetColumn(L, N, N + 1);
    alpha.Set(N, L, last);
    alpha.NormalizeColumn(L, N, N + 1, last > 0.0 ? last : 0.0);
}

template <typename Derived>
void Recursor<Derived>::FillBeta(const AbstractTemplate& tpl, const ScaledMatrix& guide,
                                 ScaledMatrix& beta) const
{
    const size_t N = readCodes.size();
    const size_t L = tpl.Length();
    const uint8_t* codes = readCodes.data();

    beta.ResetColumn(L, N, N + 1);
    beta.Set(N, L, 1.0);
    beta.NormalizeColumn(L, N, N + 1, 1.0);

    size_t hintBegin = N;
    size_t hintEnd = N;
    for (size_t j = L - 1; j >= 1; --j) {
        const TemplatePosition& cur = tpl[j - 1];
        const uint8_t nextCode = tpl[j].BaseCode;
        size_t begin = hintBegin;
        size_t end = hintEnd;
        WidenBand(guide, j, &begin, &end);
        WidenBand(beta, j, &begin, &end);
        beta.ResetColumn(j, begin, end);

        double maximum = 0.0;
        if (end <= 1) {
            // Row 0 is never computed in a middle column. An empty read
            // (end 0) keeps an empty range rather than an inverted one.
            end = std::max<size_t>(end, 1);
            hintBegin = 1;
            hintEnd = end;
            beta.NormalizeColumn(j, 1, end, maximum);
            continue;
        }
        const double* match = MatchEmissions(cur.BaseCode, nextCode);
        const double* insertion = InsertionEmissions(cur.BaseCode, nextCode);
        const double* otherInsertion = insertion + numCodes_;
        const double matchMove = cur.Match;
        const double sameInsert = cur.SameBaseInsert;
        const double otherInsert = cur.OtherBaseInsert;
        const double deletion = cur.Deletion;
        const bool closing = j + 1 == L;
        const internal::ColumnReader next{beta.ColumnAt(j + 1)};
        internal::ColumnWriter col{beta.ColumnAt(j)};
        double threshold = 0.0;
        size_t low = end - 1;
        // The cell below and the right neighbour's cell below row i are
        // those of row i + 1, carried from one row to the next.
        double below = col[end];
        double nextBelow = next[end];
        for (size_t i = end - 1;; --i) {
            const double right = next[i];
            double v = 0.0;
            if (i + 1 < N)
                v += (nextBelow * matchMove) * match[codes[i]];
            else if (i + 1 == N && closing)
                v += nextBelow * match[codes[N - 1]];
            if (i < N) {
                const uint8_t r = codes[i];
                v += (below * sameInsert) * insertion[r];
                v += (below * otherInsert) * otherInsertion[r];
            }
            v += right * deletion;
            col.Set(i, v);
            below = v;
            nextBelow = right;
            if (v > maximum) {
                maximum = v;
                threshold = v / bandRatio;
            }
            low = i;
            if (i - 1 == 0) break;
            if (!(v >= threshold) && !(i - 1 >= begin)) break;
        }
        hintBegin = low;
        hintEnd = low;
        for (size_t i = end; i-- > low;) {
            if (col[i] >= threshold) {
                hintEnd = i + 1;
                break;
            }
        }
        beta.NormalizeColumn(j, low, end, maximum);
    }

    // The first read base matches the first template position.
    double first = 0.0;
    if (N > 0)
        first = Self().MatchEmissionPr(readCodes[0], 1, tpl[0].BaseCode) * counterWeight *
                beta.Get(1, 1);
    beta.ResetColumn(0, 0, 1);
    beta.Set(0, 0, first);
    beta.NormalizeColumn(0, 0, 1, first > 0.0 ? first : 0.0);
}

template <typename Derived>
double Recursor<Derived>::LinkAlphaBeta(const AbstractTemplate& tpl, const ScaledMatrix& alpha,
                                        size_t alphaColumn, const ScaledMatrix& beta,
                                        size_t betaColumn, size_t templateColumn) const
{
    const size_t N = readCodes.size();
    const uint8_t* codes = readCodes.data();
    const auto a1 = alpha.UsedRowRange(alphaColumn - 2);
    const auto a2 = alpha.UsedRowRange(alphaColumn - 1);
    const auto b1 = beta.UsedRowRange(betaColumn);
    const auto b2 = beta.UsedRowRange(betaColumn + 1);
    const size_t lo = std::min({a1.first, a2.first, b1.first, b2.first});
    const size_t hi = std::max({a1.second, a2.second, b1.second, b2.second});

    const TemplatePosition& passed = tpl[templateColumn - 2];
    const uint8_t code = tpl[templateColumn - 1].BaseCode;
    const double* match = MatchEmissions(passed.BaseCode, code);
    const double matchMove = passed.Match;
    const double deletion = passed.Deletion;
    const internal::ColumnReader left{alpha.ColumnAt(alphaColumn - 1)};
    const internal::ColumnReader right{beta.ColumnAt(betaColumn)};

    // Template position templateColumn - 1 is either matched to read base i
    // or deleted between the two sides.
    double sum = 0.0;
    double rightHere = right[lo];  // carried down from the row above
    for (size_t i = lo; i < hi; ++i) {
        const double a = left[i];
        const double rightBelow = right[i + 1];
        if (i < N) sum += ((a * matchMove) * match[codes[i]]) * rightBelow;
        sum += (a * deletion) * rightHere;
        rightHere = rightBelow;
    }
    return std::log(sum) + alpha.LogProdScales(0, alphaColumn) +
           beta.LogProdScales(betaColumn, beta.Columns());
}

template <typename Derived>
void Recursor<Derived>::ExtendAlpha(const AbstractTemplate& tpl, const ScaledMatrix& alpha,
                                    size_t beginColumn, ScaledMatrix& extension,
                                    size_t numColumns) const
{
    if (numColumns == 0) return;
    const size_t N = readCodes.size();
    const size_t L = tpl.Length();
    const uint8_t* codes = readCodes.data();

    // One row range for every extension column, from the untouched band.
    const size_t rowBegin = alpha.UsedRowRange(beginColumn).first;
    size_t rowEnd = rowBegin;
    for (size_t c = beginColumn; c <= beginColumn + numColumns && c < alpha.Columns(); ++c)
        rowEnd = std::max(rowEnd, alpha.UsedRowRange(c).second);

    for (size_t k = 0; k < numColumns; ++k) {
        const size_t j = beginColumn + k;
        extension.ResetColumn(k, rowBegin, rowEnd);
        const TemplatePosition& cur = tpl[j - 1];
        double prevMatch = 1.0;
        double prevDeletion = 0.0;
        uint8_t prevCode = 1;
        if (j > 1) {
            const TemplatePosition& prevPos = tpl[j - 2];
            prevMatch = prevPos.Match;
            prevDeletion = prevPos.Deletion;
            prevCode = prevPos.BaseCode;
        }
        const bool last = j == L;
        const uint8_t nextCode = last ? uint8_t{1} : tpl[j].BaseCode;
        const double* match = MatchEmissions(prevCode, cur.BaseCode);
        const double* insertion = InsertionEmissions(cur.BaseCode, nextCode);
        const double* otherInsertion = insertion + numCodes_;
        const double sameInsert = cur.SameBaseInsert;
        const double otherInsert = cur.OtherBaseInsert;
        const internal::ColumnReader before{k == 0 ? alpha.ColumnAt(j - 1)
                                                   : extension.ColumnAt(k - 1)};
        internal::ColumnWriter col{extension.ColumnAt(k)};

        // The cell above and the cell before the left neighbour of row i
        // are those of row i - 1, carried from one row to the next.
        double above = rowBegin >= 1 ? col[rowBegin - 1] : 0.0;
        double beforeAbove = rowBegin >= 1 ? before[rowBegin - 1] : 0.0;
        double maximum = 0.0;
        for (size_t i = rowBegin; i < rowEnd; ++i) {
            const double left = before[i];
            double v = 0.0;
            if (last) {
                // Only the closing match reaches the last column.
                if (i == N && i >= 1) v += before[N - 1] * match[codes[N - 1]];
            } else if (i < N) {
                if (i >= 1) v += (beforeAbove * prevMatch) * match[codes[i - 1]];
                if (i >= 2) {
                    const uint8_t r = codes[i - 1];
                    v += insertion[r] * (sameInsert * above);
                    v += otherInsertion[r] * (otherInsert * above);
                }
                if (j >= 2) v += left * prevDeletion;
            }
            col.Set(i, v);
            above = v;
            beforeAbove = left;
            if (v > maximum) maximum = v;
        }
        extension.NormalizeColumn(k, rowBegin, rowEnd, maximum);
    }
}

template <typename Derived>
void Recursor<Derived>::ExtendBeta(const AbstractTemplate& tpl, const ScaledMatrix& beta,
                                   size_t endColumn, ScaledMatrix& extension, int lengthDiff) const
{
    const size_t N = readCodes.size();
    const uint8_t* codes = readCodes.data();
    const auto c = static_cast<int64_t>(endColumn);
    const int64_t top = c + lengthDiff;  // the last extension column written

    // Rows: the band of the beta column the extension joins, widened down to
    // the lowest begin of the columns before it.
    const size_t joined = endColumn + 1 < beta.Columns() ? endColumn + 1 : endColumn;
    const auto rowEnd = static_cast<int32_t>(beta.UsedRowRange(joined).second);
    auto rowBegin = static_cast<int32_t>(beta.UsedRowRange(joined).first);
    const int64_t lowest = c - std::min(c, top + 1);
    for (int64_t col = c; col >= lowest; --col)
        rowBegin = std::min(rowBegin,
                            static_cast<int32_t>(beta.UsedRowRange(static_cast<size_t>(col)).first));
    rowBegin = std::min(rowBegin, rowEnd);

    for (int64_t w = top; w >= 1; --w) {
        const auto column = static_cast<size_t>(w);
        extension.ResetColumn(column, static_cast<size_t>(rowBegin), static_cast<size_t>(rowEnd));
        const TemplatePosition& cur = tpl[column - 1];
        const double* match = MatchEmissions(cur.BaseCode, tpl[column].BaseCode);
        const double* insertion = InsertionEmissions(cur.BaseCode, tpl[column].BaseCode);
        const double* otherInsertion = insertion + numCodes_;
        const double matchMove = cur.Match;
        const double sameInsert = cur.SameBaseInsert;
        const double otherInsert = cur.OtherBaseInsert;
        const double deletion = cur.Deletion;
        const internal::ColumnReader after{w == top ? beta.ColumnAt(endColumn + 1)
                                                    : extension.ColumnAt(column + 1)};
        internal::ColumnWriter col{extension.ColumnAt(column)};

        double maximum = 0.0;
        for (int32_t row = rowEnd - 1; row >= rowBegin; --row) {
            const auto i = static_cast<size_t>(row);
            double v = 0.0;
            if (i != 0) {
                if (i < N) {
                    const uint8_t r = codes[i];
                    const double below = col[i + 1];
                    v += match[r] * (after[i + 1] * matchMove);
                    v += insertion[r] * (sameInsert * below);
                    v += otherInsertion[r] * (otherInsert * below);
                }
                v += after[i] * deletion;
            }
            col.Set(i, v);
            if (v > maximum) maximum = v;
        }
        extension.NormalizeColumn(column, static_cast<size_t>(rowBegin),
                                  static_cast<size_t>(rowEnd), maximum);
    }

    const SparseColumn* second = top != 0 ? extension.ColumnAt(1) : beta.ColumnAt(endColumn + 1);
    double first = 0.0;
    if (N > 0)
        first = Self().MatchEmissionPr(readCodes[0], 1, tpl[0].BaseCode) * counterWeight *
                Cell(second, 1);
    extension.ResetColumn(0, 0, 1);
    extension.Set(0, 0, first);
    extension.NormalizeColumn(0, 0, 1, first > 0.0 ? first : 0.0);
}

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_RECURSOR_H
