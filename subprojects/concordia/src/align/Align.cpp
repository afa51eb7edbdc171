#include "align/Align.h"

#include <stdexcept>
#include <vector>

#include "Sequence.h"

namespace Zorvik {
namespace Align {
namespace {

// The (|query| + 1) x (|target| + 1) score matrix; row i holds the first i
// query characters, column j the first j target characters.
class ScoreMatrix
{
public:
    ScoreMatrix(const std::string& target, const std::string& query, const AlignConfig& config)
        : target_{target}
        , query_{query}
        , params_{config.Params}
        , global_{config.Mode == AlignMode::GLOBAL}
        , rows_{static_cast<int>(query.size()) + 1}
        , cols_{static_cast<int>(target.size()) + 1}
        , cells_(static_cast<size_t>(rows_) * static_cast<size_t>(cols_))
    {
        Fill();
    }

    int operator()(const int i, const int j) const { return cells_[Index(i, j)]; }

    // The column where the traceback starts in the last row.
    int EndColumn() const
    {
        const int last = cols_ - 1;
        if (global_ || last == 0) return last;
        int best = last;
        for (int j = last - 1; j >= 1; --j)  // ties go to the later column
            if ((*this)(rows_ - 1, j) > (*this)(rows_ - 1, best)) best = j;
        return best;
    }

    // Walks back from (last row, end) and returns the alignment in reading
    // order. The alignment covers the target range [the column where the
    // walk stops, end).
    std::unique_ptr<PairwiseAlignment> Traceback(const int end) const
    {
        std::string gappedTarget;
        std::string gappedQuery;
        int i = rows_ - 1;
        int j = end;
        while (i > 0 || (global_ && j > 0)) {
            char t = '-';
            char q = '-';
            const Step step = i > 0 && j > 0 ? Choose(i, j) : (i > 0 ? Step::UP : Step::LEFT);
            if (step != Step::UP) t = target_[--j];
            if (step != Step::LEFT) q = query_[--i];
            gappedTarget.push_back(t);
            gappedQuery.push_back(q);
        }
        return std::make_unique<PairwiseAlignment>(Consensus::Reverse(gappedTarget),
                                                   Consensus::Reverse(gappedQuery),
                                                   static_cast<size_t>(j), static_cast<size_t>(end));
    }

private:
    enum class Step
    {
        DIAGONAL,
        LEFT,  // a deletion: a target character only
        UP,    // an insertion: a query character only
    };

    size_t Index(const int i, const int j) const
    {
        return static_cast<size_t>(i) * static_cast<size_t>(cols_) + static_cast<size_t>(j);
    }

    int Pair(const int i, const int j) const
    {
        return query_[i - 1] == target_[j - 1] ? params_.Match : params_.Mismatch;
    }

    void Fill()
    {
        for (int i = 0; i < rows_; ++i)
            cells_[Index(i, 0)] = i * params_.Insert;
        for (int j = 1; j < cols_; ++j)
            cells_[Index(0, j)] = global_ ? j * params_.Delete : 0;
        for (int i = 1; i < rows_; ++i) {
            for (int j = 1; j < cols_; ++j) {
                const int diagonal = (*this)(i - 1, j - 1) + Pair(i, j);
                const int up = (*this)(i - 1, j) + params_.Insert;
                const int left = (*this)(i, j - 1) + params_.Delete;
                cells_[Index(i, j)] = std::max(diagonal, std::max(up, left));
            }
        }
    }

    Step Choose(const int i, const int j) const
    {
        const int diagonal = (*this)(i - 1, j - 1) + Pair(i, j);
        const int left = (*this)(i, j - 1) + params_.Delete;
        const int up = (*this)(i - 1, j) + params_.Insert;
        if (diagonal >= std::max(left, up)) return Step::DIAGONAL;
        return left > up ? Step::LEFT : Step::UP;
    }

    const std::string& target_;
    const std::string& query_;
    const AlignParams params_;
    const bool global_;
    const int rows_;
    const int cols_;
    std::vector<int> cells_;
};

}  // namespace

std::unique_ptr<PairwiseAlignment> Align(const std::string& target, const std::string& query,
                                         const AlignConfig config)
{
    return Align(target, query, nullptr, config);
}

std::unique_ptr<PairwiseAlignment> Align(const std::string& target, const std::string& query,
                                         int* score, const AlignConfig config)
{
    if (config.Mode != AlignMode::GLOBAL && config.Mode != AlignMode::SEMIGLOBAL)
        throw std::invalid_argument("Only GLOBAL and SEMIGLOBAL alignments supported at present");
    const ScoreMatrix matrix(target, query, config);
    const int end = matrix.EndColumn();
    // In SEMIGLOBAL mode the target after the end column is not part of the
    // alignment, so the score reported is that of the alignment returned
    // (the last row at the end column), not of the matrix's corner.
    if (score) *score = matrix(static_cast<int>(query.size()), end);
    return matrix.Traceback(end);
}

}  // namespace Align
}  // namespace Zorvik
