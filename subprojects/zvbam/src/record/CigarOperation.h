#ifndef ZVBAM_RECORD_CIGAROPERATION_H
#define ZVBAM_RECORD_CIGAROPERATION_H

#include <cstdint>

namespace Zorvik {
namespace BAM {

/// CIGAR operation types with the values of the SAM/BAM format. The value 9
/// (printed "B") and -1 (an unknown letter) occur without an enumerator.
enum class CigarOperationType : int32_t
{
    UNKNOWN_OP = -1,
    ALIGNMENT_MATCH = 0,
    INSERTION,
    DELETION,
    REFERENCE_SKIP,
    SOFT_CLIP,
    HARD_CLIP,
    PADDING,
    SEQUENCE_MATCH,
    SEQUENCE_MISMATCH
};

/// One CIGAR operation: type and length.
class CigarOperation
{
public:
    /// While true, no ALIGNMENT_MATCH ('M') operation can be made. The tools
    /// that accept 'M' switch it off when their settings are built.
    static bool RejectMatchOperations;

    static CigarOperationType CharToType(char c);
    static char TypeToChar(CigarOperationType type);

    /// Whether operations of this type consume query bases / reference bases.
    static bool ConsumesQuery(CigarOperationType type);
    static bool ConsumesReference(CigarOperationType type);

    CigarOperation() = default;
    CigarOperation(char c, uint32_t length);
    CigarOperation(CigarOperationType op, uint32_t length);

    CigarOperationType Type() const;
    CigarOperation& Type(CigarOperationType op);
    char Char() const;
    CigarOperation& Char(char c);
    uint32_t Length() const;
    CigarOperation& Length(uint32_t length);

    bool operator==(const CigarOperation& other) const;
    bool operator!=(const CigarOperation& other) const;

private:
    CigarOperationType type_ = CigarOperationType::UNKNOWN_OP;
    uint32_t length_ = 0;
};

namespace internal {

/// Throws the 'M' refusal when the switch is on and the type is 'M'.
void CheckMatchOperation(CigarOperationType type);

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik

#endif
