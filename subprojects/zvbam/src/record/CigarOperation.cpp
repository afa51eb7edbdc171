/*
 * Maps CIGAR letters to operation types and back, tells whether an operation consumes query or
 * reference bases, and holds the shared RejectMatchOperations switch. Both constructors and both
 * type setters pass through CheckMatchOperation. While the switch is on, no ALIGNMENT_MATCH
 * operation can be created or assigned. The length setter is not checked.
 */
#include "record/CigarOperation.h"

#include <stdexcept>

namespace Zorvik {
namespace BAM {

// This value is shared by all threads and all operations. Changing it affects only operations
// created or retyped afterwards.
bool CigarOperation::RejectMatchOperations = true;

namespace internal {

void CheckMatchOperation(CigarOperationType type)
{
    if (CigarOperation::RejectMatchOperations && type == CigarOperationType::ALIGNMENT_MATCH)
        throw std::runtime_error{
            "CIGAR operation 'M' is not allowed in Zorvik BAM files. Use 'X/=' instead."};
}

}  // namespace internal

CigarOperationType CigarOperation::CharToType(char c)
{
    // Characters '=' (61) to 'X' (88).
    static constexpr int8_t lookup[28] = {
        7,                               // =
        -1, -1, -1,                      // > ? @
        -1, -1, -1, 2, -1, -1, -1, 5,    // A B C D E F G H
        1, -1, -1, -1, 0, 3, -1, 6,      // I J K L M N O P
        -1, -1, 4, -1, -1, -1, -1, 8,    // Q R S T U V W X
    };
    // The subtraction is done in uint8_t, so characters below '=' wrap to large values; for
    // example '<' (60) gives 255. This lets the single index > 27 test reject characters at both
    // ends, and the -1 table entries cast to UNKNOWN_OP.
    const auto index = static_cast<uint8_t>(static_cast<uint8_t>(c) - 61);
    if (index > 27) return CigarOperationType::UNKNOWN_OP;
    return static_cast<CigarOperationType>(lookup[index]);
}

char CigarOperation::TypeToChar(CigarOperationType type)
{
    // The & 15 keeps the index inside the 16-character string; UNKNOWN_OP (-1) becomes 15 and
    // prints '?'.
    return "MIDNSHP=XB??????"[static_cast<uint32_t>(type) & 15];
}

bool CigarOperation::ConsumesQuery(CigarOperationType type)
{
    const auto t = static_cast<uint32_t>(type);
    // The mask holds two bits per type, with bit 1 used for query and bit 2 for reference. The t <
    // 16 test keeps the shift below 32 and makes UNKNOWN_OP, which casts to a huge unsigned value,
    // return false.
    return t < 16 && ((0x3C1A7u >> (t * 2)) & 1u);
}

bool CigarOperation::ConsumesReference(CigarOperationType type)
{
    const auto t = static_cast<uint32_t>(type);
    return t < 16 && ((0x3C1A7u >> (t * 2)) & 2u);
}

CigarOperation::CigarOperation(char c, uint32_t length)
    : CigarOperation{CharToType(c), length}
{}

CigarOperation::CigarOperation(CigarOperationType op, uint32_t length)
    : type_{op}, length_{length}
{
    internal::CheckMatchOperation(type_);
}

CigarOperationType CigarOperation::Type() const { return type_; }

CigarOperation& CigarOperation::Type(CigarOperationType op)
{
    internal::CheckMatchOperation(op);
    type_ = op;
    return *this;
}

char CigarOperation::Char() const { return TypeToChar(type_); }

CigarOperation& CigarOperation::Char(char c) { return Type(CharToType(c)); }

uint32_t CigarOperation::Length() const { return length_; }

CigarOperation& CigarOperation::Length(uint32_t length)
{
    length_ = length;
    return *this;
}

bool CigarOperation::operator==(const CigarOperation& other) const
{
    return type_ == other.type_ && length_ == other.length_;
}

bool CigarOperation::operator!=(const CigarOperation& other) const { return !(*this == other); }

}  // namespace BAM
}  // namespace Zorvik
