/*
 * Helpers for the emission models: a log-moment sum over a row of probabilities, a check that
 * turns a move into a row index, and an encoder that packs each read base with its pulse width
 * into one code.
 */
#include "forms/FormModel.h"

#include "StateError.h"

namespace Zorvik {
namespace Consensus {

double LogEmissionMoment(const double* probabilities, size_t n, bool second)
{
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double e = probabilities[i];
        const double lg = std::log(e);
        // A zero probability has a log of minus infinity and is skipped. The sum is the
        // expectation of log e, or of its square, weighted by e itself.
        if (!std::isfinite(lg)) continue;
        sum += second ? e * (lg * lg) : e * lg;
    }
    return sum;
}

size_t EmittingMove(MoveType move)
{
    switch (move) {
        case MoveType::MATCH:
        case MoveType::SAME_BASE_INSERT:
        case MoveType::OTHER_BASE_INSERT:
            // Only the three emitting moves pass, and each one's enum value serves as the index.
            return static_cast<size_t>(move);
        default:
            throw std::invalid_argument("invalid move!");
    }
}

std::vector<uint8_t> EncodePulseWidthRead(const Data::Read& read)
{
    std::vector<uint8_t> codes;
    codes.reserve(read.Seq.size());
    for (size_t i = 0; i < read.Seq.size(); ++i) {
        const uint8_t pw = read.PW[i];
        if (pw == 0)
            throw Exception::StateError{EvaluatorState::INVALID_PULSE_WIDTH,
                                        "invalid PulseWidth in read!"};
        const uint8_t base = ReadBaseToNCBI2na(read.Seq[i]);
        if (base > 3)
            throw Exception::StateError{EvaluatorState::INVALID_BASE, "invalid base in read!"};
        // Pulse widths above 3 count as 3, so codes run from 0 to 11. For example, base 2 with
        // width 7 gives 2 + 4 × 2 = 10.
        codes.push_back(static_cast<uint8_t>(base + 4 * (std::min<int>(pw, 3) - 1)));
    }
    return codes;
}

}  // namespace Consensus
}  // namespace Zorvik
