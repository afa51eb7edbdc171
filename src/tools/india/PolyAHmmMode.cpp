/*
 * Holds a discrete hidden Markov model as three probability matrices, writes it to and reads it
 * from whitespace-separated text, and decodes a run of bases into its most likely state path with
 * a log2 Viterbi recursion. PolyAHmmMode fixes two states over four nucleotide symbols. The India
 * factory functions fill in a tail model and a head model that differ only in their emissions.
 * LeadingRun measures how many leading positions of a decoded path sit in state 0. Decode reuses
 * the member path_, so the next Viterbi call on the same model overwrites a returned reference.
 */
#include "india/PolyAHmmMode.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace Zorvik {

HmmModeBase::HmmModeBase(size_t numStates, size_t numSymbols)
    : n_{numStates}
    , m_{numSymbols}
    , initial_{numStates, 1}
    , transition_{numStates, numStates}
    , emission_{numStates, numSymbols}
{}

bool HmmModeBase::Save(const std::string& filename) const
{
    // Save and Load use the same order: N, then M, then pi, then A row by row, then B row by row.
    // This lets Load rebuild a saved model in place.
    std::ofstream out{filename, std::ios::trunc};
    if (!out) return false;
    out << n_ << ' ' << m_ << ' ';
    for (size_t i = 0; i < n_; ++i)
        out << initial_(i, 0) << ' ';
    for (size_t k = 0; k < n_; ++k)
        for (size_t j = 0; j < n_; ++j)
            out << transition_(k, j) << ' ';
    for (size_t j = 0; j < n_; ++j)
        for (size_t s = 0; s < m_; ++s)
            out << emission_(j, s) << ' ';
    return true;
}

bool HmmModeBase::Load(const std::string& filename)
{
    std::ifstream in{filename};
    if (!in) return false;
    in >> n_ >> m_;
    // Every matrix is resized from the N and M just read before it is filled, so a loaded file can
    // change the model's shape.
    initial_.Resize(n_, 1);
    for (size_t i = 0; i < n_; ++i)
        in >> initial_(i, 0);
    transition_.Resize(n_, n_);
    for (size_t k = 0; k < n_; ++k)
        for (size_t j = 0; j < n_; ++j)
            in >> transition_(k, j);
    emission_.Resize(n_, m_);
    for (size_t j = 0; j < n_; ++j)
        for (size_t s = 0; s < m_; ++s)
            in >> emission_(j, s);
    return true;
}

PolyAHmmMode::PolyAHmmMode() : HmmModeBase{2, 4} {}

bool PolyAHmmMode::Load(const std::string& filename) { return HmmModeBase::Load(filename); }

bool PolyAHmmMode::Save(const std::string& filename) const { return HmmModeBase::Save(filename); }

// Upper- and lower-case A fall through to 0 together with every unlisted character, such as N. 'B'
// counts as C.
int PolyAHmmMode::Symbol(const char base)
{
    switch (base) {
        case 'C':
        case 'c':
        case 'B':
            return 1;
        case 'G':
        case 'g':
            return 2;
        case 'T':
        case 't':
            return 3;
        default:
            return 0;
    }
}

const Matrix<int>& PolyAHmmMode::Viterbi(const char* bases, const size_t length)
{
    return Decode(bases, length);
}

const Matrix<int>& PolyAHmmMode::Viterbi(std::string::const_reverse_iterator last,
                                         const size_t length)
{
    return Decode(last, length);
}

// The state and symbol check only runs for a non-empty input. A model with no states or fewer than
// four symbols then throws std::runtime_error.
template <typename It>
const Matrix<int>& PolyAHmmMode::Decode(It bases, const size_t length)
{
    const size_t numStates = N();
    const size_t T = length;
    // path_ is sized to 1 x T before any check, so an empty input returns an empty path even from
    // an unusable model.
    path_.Resize(1, T);
    if (T == 0) return path_;
    // A model loaded from a file may have fewer symbols than the nucleotide
    // table hands out, or no states at all.
    if (numStates == 0 || M() < 4)
        throw std::runtime_error{"poly(A) model needs at least one state and four symbols"};

    // The bases are read once into symbols so that a reverse iterator is
    // walked only forwards.
    std::vector<int> symbols(T);
    for (size_t t = 0; t < T; ++t, ++bases)
        symbols[t] = Symbol(*bases);

    // The logarithms are taken once per decoding; each is the same value the
    // recursion would compute in place.
    Matrix<double> logA{numStates, numStates};
    for (size_t k = 0; k < numStates; ++k)
        for (size_t j = 0; j < numStates; ++j)
            logA(k, j) = std::log2(A(k, j));
    Matrix<double> logB{numStates, M()};
    for (size_t j = 0; j < numStates; ++j)
        for (size_t s = 0; s < M(); ++s)
            logB(j, s) = std::log2(B(j, s));

    constexpr double minusInf = -std::numeric_limits<double>::infinity();
    // delta(j, t) is the best log2 probability of any path that ends in state j at position t. A
    // zero probability gives minus infinity.
    Matrix<double> delta{numStates, T};
    for (size_t i = 0; i < numStates; ++i)
        delta(i, 0) = std::log2(B(i, symbols[0]) * Pi(i));

    for (size_t t = 1; t < T; ++t) {
        for (size_t j = 0; j < numStates; ++j) {
            double best = minusInf;
            for (size_t k = 0; k < numStates; ++k) {
                const double v = delta(k, t - 1) + logA(k, j);
                if (v > best) best = v;
            }
            delta(j, t) = logB(j, symbols[t]) + best;
        }
    }

    // A position keeps 2 only if every candidate state scores minus infinity there, because the
    // choices below need a strict improvement over minus infinity.
    for (size_t t = 0; t < T; ++t)
        path_(0, t) = 2;

    double best = minusInf;
    // The final state is the first state with the highest delta in the last column.
    for (size_t j = 0; j < numStates; ++j) {
        if (delta(j, T - 1) > best) {
            path_(0, T - 1) = static_cast<int>(j);
            best = delta(j, T - 1);
        }
    }

    // Without stored back-pointers the best predecessor is found again from
    // delta; ties go to the lower state.
    for (size_t t = T - 1; t-- > 0;) {
        // Each earlier position takes the state l that maximises delta(l, t) plus the transition
        // into the state already chosen at t + 1.
        best = minusInf;
        for (size_t l = 0; l < numStates; ++l) {
            const double v = delta(l, t) + logA(l, static_cast<size_t>(path_(0, t + 1)));
            if (v > best) {
                path_(0, t) = static_cast<int>(l);
                best = v;
            }
        }
    }
    return path_;
}

namespace India {

namespace {

void SetCommonParameters(PolyAHmmMode& model)
{
    // pi sums to one and so does each row of A. Both factory models share these values and differ
    // only in their emissions.
    model.Pi(0) = 0.99283668;
    model.Pi(1) = 0.00716332;
    model.A(0, 1) = 3.16493e-07;
    model.A(0, 0) = 1.0 - model.A(0, 1);
    model.A(1, 0) = 2.74842e-09;
    model.A(1, 1) = 1.0 - model.A(1, 0);
}

}  // namespace

std::unique_ptr<PolyAHmmMode> SetPolyAParameters()
{
    auto model = std::make_unique<PolyAHmmMode>();
    SetCommonParameters(*model);
    // Row 0 favours symbol 0, which covers A and every base other than C, G and T. Row 1 is the
    // background.
    const double tail[4] = {0.928165, 0.025917, 0.02417, 0.021748};
    const double background[4] = {0.271806, 0.249539, 0.281787, 0.196867};
    for (size_t s = 0; s < 4; ++s) {
        model->B(0, s) = tail[s];
        model->B(1, s) = background[s];
    }
    return model;
}

std::unique_ptr<PolyAHmmMode> SetPolyTParameters()
{
    auto model = std::make_unique<PolyAHmmMode>();
    SetCommonParameters(*model);
    // The head emissions are the tail ones in reverse symbol order, so state 0 favours T (symbol
    // 3). The background row is reversed the same way.
    const double head[4] = {0.021748, 0.02417, 0.025917, 0.928165};
    const double background[4] = {0.196867, 0.281787, 0.249539, 0.271806};
    for (size_t s = 0; s < 4; ++s) {
        model->B(0, s) = head[s];
        model->B(1, s) = background[s];
    }
    return model;
}

// Example: a path 0 0 1 0 gives 2, and a path that starts in state 1 gives 0.
size_t LeadingRun(const Matrix<int>& path)
{
    const size_t length = path.Columns();
    size_t run = 0;
    while (run < length && path(0, run) == 0)
        ++run;
    return run;
}

}  // namespace India
}  // namespace Zorvik
