#ifndef CONCORDIA_ALIGN_AFFINEALIGNMENT_H
#define CONCORDIA_ALIGN_AFFINEALIGNMENT_H

#include <memory>
#include <string>

#include "align/PairwiseAlignment.h"

namespace Zorvik {
namespace Consensus {

/// Scores of the affine-gap aligner.
struct AffineAlignParams
{
    float Match;
    float Mismatch;
    float GapOpen;       // the first column of a gap
    float GapExtend;     // every further column of a gap
    float PartialMatch;  // a base against a two-base ambiguity code holding it

    AffineAlignParams(float match, float mismatch, float gapOpen, float gapExtend,
                      float partialMatch);
};

/// (0, -1, -1, -0.5, 0)
AffineAlignParams DefaultAffineAlignParams();
/// (0, -1, -1, -0.5, -0.25)
AffineAlignParams IupacAffineAlignParams();

/// Global alignment of the query to the target with affine gap scores. One
/// gap state serves both strings, so a gap may turn from one string to the
/// other without a new GapOpen. Memory is 8 (|query| + 1)(|target| + 1) bytes.
std::unique_ptr<Align::PairwiseAlignment> AffineAlign(const std::string& target,
                                                      const std::string& query,
                                                      AffineAlignParams params);

/// As AffineAlign, but a base against one of the upper-case two-base codes
/// K, M, R, S, W, Y that holds it scores PartialMatch.
std::unique_ptr<Align::PairwiseAlignment> AffineAlignIupac(const std::string& target,
                                                           const std::string& query,
                                                           AffineAlignParams params);

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_ALIGN_AFFINEALIGNMENT_H
