#ifndef TAVRIN3_INDIA_POLYAHMMMODE_H
#define TAVRIN3_INDIA_POLYAHMMMODE_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Zorvik {

/// A dense rows x columns matrix stored row by row.
template <typename T>
class Matrix
{
public:
    Matrix() = default;
    Matrix(size_t rows, size_t columns) : rows_{rows}, columns_{columns}, data_(rows * columns) {}
    virtual ~Matrix() = default;

    Matrix(const Matrix&) = default;
    Matrix(Matrix&&) noexcept = default;
    Matrix& operator=(const Matrix&) = default;
    Matrix& operator=(Matrix&&) noexcept = default;

    void Resize(size_t rows, size_t columns)
    {
        rows_ = rows;
        columns_ = columns;
        data_.resize(rows * columns);
    }

    size_t Rows() const { return rows_; }
    size_t Columns() const { return columns_; }

    T& operator()(size_t row, size_t column) { return data_[row * columns_ + column]; }
    const T& operator()(size_t row, size_t column) const { return data_[row * columns_ + column]; }

private:
    size_t rows_ = 0;
    size_t columns_ = 0;
    std::vector<T> data_;
};

/// A discrete hidden Markov model: N states, M symbols, initial
/// probabilities pi (N x 1), transitions A (N x N, A(k, j) = P(k -> j)) and
/// emissions B (N x M). Plain probabilities; decoders take their logarithms.
class HmmModeBase
{
public:
    HmmModeBase(size_t numStates, size_t numSymbols);
    virtual ~HmmModeBase() = default;

    HmmModeBase(const HmmModeBase&) = default;
    HmmModeBase(HmmModeBase&&) noexcept = default;
    HmmModeBase& operator=(const HmmModeBase&) = default;
    HmmModeBase& operator=(HmmModeBase&&) noexcept = default;

    /// Reads a model written by Save; false when the file cannot be opened
    /// (the model then stays as it was).
    virtual bool Load(const std::string& filename);
    /// Writes "N M pi... A... B..." on one line; false when the file cannot
    /// be opened.
    virtual bool Save(const std::string& filename) const;

    size_t N() const { return n_; }
    size_t M() const { return m_; }

    double& Pi(size_t state) { return initial_(state, 0); }
    double Pi(size_t state) const { return initial_(state, 0); }
    double& A(size_t from, size_t to) { return transition_(from, to); }
    double A(size_t from, size_t to) const { return transition_(from, to); }
    double& B(size_t state, size_t symbol) { return emission_(state, symbol); }
    double B(size_t state, size_t symbol) const { return emission_(state, symbol); }

    void SetPi(size_t state, double value) { Pi(state) = value; }
    void SetA(size_t from, size_t to, double value) { A(from, to) = value; }
    void SetB(size_t state, size_t symbol, double value) { B(state, symbol) = value; }

private:
    size_t n_;
    size_t m_;
    Matrix<double> initial_;
    Matrix<double> transition_;
    Matrix<double> emission_;
};

/// The two-state nucleotide model of tail finding: state 0 is the
/// homopolymer state, state 1 the background.
class PolyAHmmMode : public HmmModeBase
{
public:
    PolyAHmmMode();
    ~PolyAHmmMode() override = default;

    PolyAHmmMode(const PolyAHmmMode&) = default;
    PolyAHmmMode(PolyAHmmMode&&) noexcept = default;
    PolyAHmmMode& operator=(const PolyAHmmMode&) = default;
    PolyAHmmMode& operator=(PolyAHmmMode&&) noexcept = default;

    bool Load(const std::string& filename) override;
    bool Save(const std::string& filename) const override;

    /// Most likely state path of the T bases from `bases` on (1 x T).
    const Matrix<int>& Viterbi(const char* bases, size_t length);
    /// Most likely state path of the T bases read backwards from `last`.
    const Matrix<int>& Viterbi(std::string::const_reverse_iterator last, size_t length);

    /// The symbol index of a base: C (and B) 1, G 2, T 3, anything else 0.
    static int Symbol(char base);

private:
    template <typename It>
    const Matrix<int>& Decode(It bases, size_t length);

    Matrix<int> path_;
};

namespace India {

/// The model of a 3' poly(A) tail.
std::unique_ptr<PolyAHmmMode> SetPolyAParameters();
/// The model of a 5' poly(T) head (the poly(A) emissions reversed).
std::unique_ptr<PolyAHmmMode> SetPolyTParameters();

/// The length of the leading run of state 0 in a decoded path.
size_t LeadingRun(const Matrix<int>& path);

}  // namespace India
}  // namespace Zorvik

#endif  // TAVRIN3_INDIA_POLYAHMMMODE_H
