#ifndef CONCORDIA_ALIGN_PAIRWISEALIGNMENT_H
#define CONCORDIA_ALIGN_PAIRWISEALIGNMENT_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zorvik {
namespace Align {

/// The side to which JustifyTranscript moves gaps.
enum class JustifyDirection : uint8_t
{
    LEFT = 0,
    RIGHT = 1,
};

class PairwiseAlignment;

/// Moves gaps inside runs of equal characters to one side; the score stays
/// the same. Changes the gapped target, gapped query and transcript.
void JustifyTranscript(PairwiseAlignment& alignment, JustifyDirection direction);

/// Two gapped sequences of equal length and their transcript: one letter per
/// column, M (match), R (mismatch), I (query character only) or D (target
/// character only).
class PairwiseAlignment
{
public:
    /// Throws std::invalid_argument when the gapped strings differ in length
    /// or a column holds '-' on both sides.
    PairwiseAlignment(std::string target, std::string query, size_t referenceStart,
                      size_t referenceEnd);

    /// Rebuilds the gapped strings of a transcript over its two sequences;
    /// null when the transcript does not fit them. Reference bounds are 0.
    static std::unique_ptr<PairwiseAlignment> FromTranscript(const std::string& transcript,
                                                             const std::string& target,
                                                             const std::string& query);

    std::string Target() const { return target_; }
    std::string Query() const { return query_; }
    std::string Transcript() const { return transcript_; }

    /// The half-open target range [ReferenceStart, ReferenceEnd) the
    /// alignment covers, as its builder recorded it.
    size_t ReferenceStart() const { return referenceStart_; }
    size_t ReferenceEnd() const { return referenceEnd_; }

    /// The number of columns.
    size_t Length() const { return target_.size(); }

    int Matches() const { return Count('M'); }
    int Mismatches() const { return Count('R'); }
    int Insertions() const { return Count('I'); }
    int Deletions() const { return Count('D'); }
    int Errors() const;
    /// Matches / Length; not a number for an empty alignment.
    float Accuracy() const;

private:
    friend void JustifyTranscript(PairwiseAlignment& alignment, JustifyDirection direction);

    int Count(char letter) const;

    std::string target_;
    std::string query_;
    std::string transcript_;
    size_t referenceStart_;
    size_t referenceEnd_;
};

/// For each target character of the alignment, the query position aligned
/// to it (for a deleted one, the position of the next query character),
/// then the query length. Throws std::runtime_error "unreachable" on a
/// letter other than M, R, I, D.
std::vector<int> TargetToQueryPositions(const std::string& transcript);
std::vector<int> TargetToQueryPositions(const PairwiseAlignment& alignment);

/// The columns of the target window [start, end) (insertions at either edge
/// of the window left out). Throws std::runtime_error when the window does
/// not overlap the alignment's reference range.
PairwiseAlignment ClipAlignment(const PairwiseAlignment& alignment, size_t start, size_t end);

}  // namespace Align
}  // namespace Zorvik

#endif  // CONCORDIA_ALIGN_PAIRWISEALIGNMENT_H
