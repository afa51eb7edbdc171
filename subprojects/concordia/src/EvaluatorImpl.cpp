/*
 * Computes one read's log-likelihood against its template window. It uses forward (alpha) and
 * backward (beta) scaled matrices of (read length + 1) rows by (template length + 1) columns,
 * filled by the recursor the template creates. Scoring a mutation reuses those matrices and
 * recomputes only a few columns into the extension matrix. When the mutation is near both ends, it
 * falls back to one full forward fill. Applying mutations refills everything and moves the mask.
 * MaskIntervals adds template ranges where the read aligns badly, and mutations inside them score
 * as the unchanged LL.
 */
#include "EvaluatorImpl.h"

#include <cmath>
#include <stdexcept>

#include "Evaluator.h"
#include "align/Align.h"
#include "align/PairwiseAlignment.h"

namespace Zorvik {
namespace Consensus {

namespace {

constexpr size_t extensionColumns = 8;

}  // namespace

// Members are initialised in declaration order. tpl_ and recursor_ must exist before the matrices
// are sized from the template length and filled, which is why numFlipFlops_ comes after them.
EvaluatorImpl::EvaluatorImpl(std::unique_ptr<AbstractTemplate>&& tpl, const Data::MappedRead& read,
                             double scoreDiff)
    : tpl_{std::move(tpl)}
    , recursor_{tpl_->CreateRecursor(read, scoreDiff)}
    , mask_{}
    , alpha_{read.Seq.size() + 1, tpl_->Length() + 1, ScaledMatrix::FORWARD}
    , beta_{read.Seq.size() + 1, tpl_->Length() + 1, ScaledMatrix::REVERSE}
    , extension_{read.Seq.size() + 1, extensionColumns, ScaledMatrix::FORWARD}
    , numFlipFlops_{recursor_->FillAlphaBeta(*tpl_, alpha_, beta_, 1e-4)}
    , scoreDiff_{scoreDiff}
{
}

double EvaluatorImpl::LL() const
{
    // Beta's (0, 0) entry is the scaled probability of the whole read. Adding the log of all
    // column scales undoes the scaling, and the counter-weight correction for the full read length
    // completes the value.
    return std::log(beta_.Get(0, 0)) + beta_.LogProdScales() +
           recursor_->CounterWeightCorrection(recursor_->read.Seq.size());
}

double EvaluatorImpl::LL(const Mutation& mutation)
{
    // A masked mutation does not change this read's score. The same holds for one that misses the
    // window.
    if (mask_.Contains(mutation)) return LL();
    const auto mutated = Mutate(*tpl_, mutation);
    if (!mutated) return LL();
    const MutatedTemplate& mt = *mutated;

    // Alpha columns before the mutation and beta columns after it stay; only
    // the columns around it are recomputed into the extension matrix.
    const size_t start = mt.MutationStart();
    const size_t end = mt.MutationEnd();
    const int diff = mt.LengthDiff();
    const size_t columns = beta_.Columns();
    const size_t readLength = recursor_->read.Seq.size();
    // For example, with a 10-base template beta has 11 columns. A mutation starting at 2 counts as
    // near the start, and one ending at 8 counts as near the end, since 8 + 3 > 11.
    const bool nearStart = start <= 2;
    const bool nearEnd = end + 3 > columns;

    double result = 0.0;
    if (!nearStart && !nearEnd) {
        // For a deletion the forward extension begins one column before the mutation start.
        const size_t begin = mt.MutationType() == MutationType::DELETION ? start - 1 : start;
        extension_.SetDirection(ScaledMatrix::FORWARD);
        // Two columns are extended from alpha and linked to beta at column end + 1, which matches
        // column end + diff + 1 of the mutated template. The log scales of the reused alpha
        // columns before begin are then added back.
        recursor_->ExtendAlpha(mt, alpha_, begin, extension_, 2);
        result = recursor_->LinkAlphaBeta(mt, extension_, 2, beta_, end + 1,
                                          end + static_cast<size_t>(diff) + 1) +
                 alpha_.LogProdScales(0, begin);
    } else if (!nearStart) {
        const size_t begin = start - 1;
        // Alpha is extended to the last column of the mutated template. For example, a mutated
        // length of 10 with start 8 gives begin 7 and count 4, covering columns 7 to 10.
        const size_t count = mt.Length() - begin + 1;
        extension_.SetDirection(ScaledMatrix::FORWARD);
        recursor_->ExtendAlpha(mt, alpha_, begin, extension_, count);
        // The final row of the last extension column holds the probability of the whole read. Its
        // scales add to those of alpha's columns before begin.
        result = std::log(extension_.Get(readLength, count - 1)) + alpha_.LogProdScales(0, begin) +
                 extension_.LogProdScales(0, count);
    } else if (!nearEnd) {
        extension_.SetDirection(ScaledMatrix::REVERSE);
        // Beta is extended backward down to column 0, so extension (0, 0) holds the whole-read
        // value. The scales of beta's reused columns from end + 1 are added.
        recursor_->ExtendBeta(mt, beta_, end, extension_, diff);
        result = std::log(extension_.Get(0, 0)) + beta_.LogProdScales(end + 1, columns) +
                 extension_.LogProdScales(0, end + static_cast<size_t>(diff) + 1);
    } else {
        // A window of at most four bases: a whole forward fill is as cheap.
        ScaledMatrix alpha{readLength + 1, mt.Length() + 1, ScaledMatrix::FORWARD};
        recursor_->FillAlpha(mt, ScaledMatrix::Null(), alpha);
        result = std::log(alpha.Get(readLength, mt.Length())) + alpha.LogProdScales();
    }
    // Every path adds the same correction for the full read length, as the plain LL does, so the
    // scores compare with it.
    return result + recursor_->CounterWeightCorrection(readLength);
}

std::pair<double, double> EvaluatorImpl::NormalParameters() const
{
    return tpl_->NormalParameters();
}

double EvaluatorImpl::ZScore() const
{
    const auto params = NormalParameters();
    // For example, an LL of -120 with mean -100 and variance 25 gives (-120 + 100) / 5 = -4.
    return (LL() - params.first) / std::sqrt(params.second);
}

std::unique_ptr<BasicDenseMatrix> EvaluatorImpl::AlphaView(int kind) const
{
    return View(alpha_, kind, false);
}

std::unique_ptr<BasicDenseMatrix> EvaluatorImpl::BetaView(int kind) const
{
    return View(beta_, kind, true);
}

std::unique_ptr<BasicDenseMatrix> EvaluatorImpl::View(const ScaledMatrix& matrix, int kind,
                                                      bool backward) const
{
    // Other kinds have no meaning: refused rather than filled with garbage.
    if (kind < 0 || kind > 2) throw std::invalid_argument("invalid matrix view kind");
    const size_t rows = matrix.Rows();
    auto view = std::make_unique<BasicDenseMatrix>(rows, matrix.Columns());
    for (size_t r = 0; r < rows; ++r) {
        for (size_t c = 0; c < matrix.Columns(); ++c) {
            double value = matrix.Get(r, c);
            // Kind 1 undoes the per-column scaling, so every entry becomes a log probability on
            // one common scale.
            if (kind >= 1) value = std::log(value) + matrix.LogScale(c);
            if (kind == 2)
                value += recursor_->CounterWeightCorrection(backward ? rows - 1 - r : r);
            view->Set(r, c, value);
        }
    }
    return view;
}

void EvaluatorImpl::Refill()
{
    // The sizes are taken again from the current template, because an applied mutation can change
    // its length.
    const size_t rows = recursor_->read.Seq.size() + 1;
    alpha_.Reset(rows, tpl_->Length() + 1);
    beta_.Reset(rows, tpl_->Length() + 1);
    extension_.Reset(rows, extensionColumns);
    recursor_->FillAlphaBeta(*tpl_, alpha_, beta_, 1e-3);
}

bool EvaluatorImpl::ApplyMutation(const Mutation& mutation)
{
    const bool changed = tpl_->ApplyMutation(mutation);
    if (changed) {
        Refill();
        // The mask moves only when the template actually changed, so masked intervals keep
        // following the same template bases.
        mask_.Mutate({mutation});
    }
    return changed;
}

bool EvaluatorImpl::ApplyMutations(std::vector<Mutation>* mutations)
{
    const bool changed = tpl_->ApplyMutations(mutations);
    if (changed) {
        Refill();
        mask_.Mutate(*mutations);
    }
    return changed;
}

void EvaluatorImpl::MaskIntervals(size_t radius, double maxErrorRate)
{
    const std::string target = *tpl_;
    auto alignment = Align::AlignLinearSpace(target, recursor_->read.Seq);
    // Gaps are pushed to the left for forward reads and to the right for reverse reads before
    // errors are counted.
    switch (recursor_->read.Strand) {
        case Data::StrandType::FORWARD:
            Align::JustifyTranscript(*alignment, Align::JustifyDirection::LEFT);
            break;
        case Data::StrandType::REVERSE:
            Align::JustifyTranscript(*alignment, Align::JustifyDirection::RIGHT);
            break;
        case Data::StrandType::UNMAPPED:
            throw Exception::InvalidEvaluatorException{"Unmapped read in interval masking"};
        default:
            throw std::runtime_error("Unknown StrandType");
    }

    // Errors per template site; read bases missing from the template count
    // against the next site, trailing ones against the last.
    std::vector<int> errors;
    int count = 0;
    // For example, the transcript MIMDM gives errors 0, 1, 1, 0. The insertion is charged to the
    // next site, and the deletion counts as one error at its own site. That makes four template
    // sites, one for each non-I letter.
    for (char letter : alignment->Transcript()) {
        switch (letter) {
            case 'M':
                errors.push_back(count);
                count = 0;
                break;
            case 'R':
            case 'D':
                errors.push_back(count + 1);
                count = 0;
                break;
            case 'I':
                ++count;
                break;
            default:
                throw std::runtime_error("unknown value in Transcript");
        }
    }
    if (!errors.empty()) errors.back() += count;
    // Every non-I letter adds one site, so the count must equal the template length.
    if (errors.size() != tpl_->Length()) throw std::runtime_error("|errsBySite| != |tpl|");

    const size_t n = errors.size();
    const size_t shift = tpl_->Start();
    for (size_t i = 0; i < n; ++i) {
        // The window is clipped at both ends. For example, with n 10, radius 2 and i 1, the window
        // is sites 0 to 3. With maxErrorRate 0.5 and a sum of 2, the rate 2 / 4 masks [shift,
        // shift + 4).
        const size_t lo = i > radius ? i - radius : 0;
        const size_t hi = std::min(n, i + radius + 1);
        int sum = 0;
        for (size_t k = lo; k < hi; ++k)
            sum += errors[k];
        const double rate = static_cast<double>(sum) / static_cast<double>(hi - lo);
        if (rate >= maxErrorRate) mask_.Insert(Data::Interval{lo + shift, hi + shift});
    }
}

}  // namespace Consensus
}  // namespace Zorvik
