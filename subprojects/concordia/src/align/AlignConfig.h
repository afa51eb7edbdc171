#ifndef CONCORDIA_ALIGN_ALIGNCONFIG_H
#define CONCORDIA_ALIGN_ALIGNCONFIG_H

#include <cstdint>

namespace Zorvik {
namespace Align {

/// Scores of the four kinds of alignment column (linear gap costs).
struct AlignParams
{
    int Match;     // two equal characters
    int Mismatch;  // two different characters
    int Insert;    // a query character against no target character
    int Delete;    // a target character against no query character

    constexpr AlignParams(int match, int mismatch, int insert, int del)
        : Match{match}, Mismatch{mismatch}, Insert{insert}, Delete{del}
    {}

    /// (0, -1, -1, -1): every column that is not a match costs one.
    static constexpr AlignParams Default() { return {0, -1, -1, -1}; }
};

enum class AlignMode : uint8_t
{
    GLOBAL = 0,      // both sequences end to end
    SEMIGLOBAL = 1,  // the query end to end inside the target, target ends free
    LOCAL = 2,       // for the graph consensus only; the pairwise aligner refuses it
};

struct AlignConfig
{
    AlignParams Params;
    AlignMode Mode;

    constexpr AlignConfig(AlignParams params, AlignMode mode) : Params{params}, Mode{mode} {}

    static constexpr AlignConfig Default() { return {AlignParams::Default(), AlignMode::GLOBAL}; }
};

}  // namespace Align
}  // namespace Zorvik

#endif  // CONCORDIA_ALIGN_ALIGNCONFIG_H
