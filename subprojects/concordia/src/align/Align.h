#ifndef CONCORDIA_ALIGN_ALIGN_H
#define CONCORDIA_ALIGN_ALIGN_H

#include <memory>
#include <string>

#include "align/AlignConfig.h"
#include "align/PairwiseAlignment.h"

namespace Zorvik {
namespace Align {

/// Full dynamic-programming alignment with linear gap scores, in GLOBAL or
/// SEMIGLOBAL mode; holds the whole (|query| + 1) x (|target| + 1) matrix.
/// Ties prefer the diagonal, then the insertion. Throws
/// std::invalid_argument for any other mode.
std::unique_ptr<PairwiseAlignment> Align(const std::string& target, const std::string& query,
                                         AlignConfig config);

/// As above; when score is not null it receives the alignment's score.
std::unique_ptr<PairwiseAlignment> Align(const std::string& target, const std::string& query,
                                         int* score, AlignConfig config);

/// Global alignment in memory linear in the target length (Hirschberg's
/// method), always scored with match 2, mismatch -1, insert -2, delete -2.
/// When score is not null it receives the alignment's score.
std::unique_ptr<PairwiseAlignment> AlignLinearSpace(const std::string& target,
                                                    const std::string& query,
                                                    int* score = nullptr);

}  // namespace Align
}  // namespace Zorvik

#endif  // CONCORDIA_ALIGN_ALIGN_H
