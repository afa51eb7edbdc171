#ifndef ZVBAM_RECORD_BAMTAGCODEC_H
#define ZVBAM_RECORD_BAMTAGCODEC_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "record/Tag.h"
#include "record/TagCollection.h"

namespace Zorvik {
namespace BAM {

/// Translates between tag values and the tag block of a BAM record.
///
/// The tag block comes from files and is not trusted: every decoder checks
/// each length against the bytes it was given and throws std::runtime_error
/// on a truncated or corrupted block.
class BamTagCodec
{
public:
    /// Decodes a whole tag block.
    static TagCollection Decode(const std::vector<uint8_t>& data);
    static TagCollection Decode(const uint8_t* data, size_t length);

    /// Encodes a collection, fields in name order.
    static std::vector<uint8_t> Encode(const TagCollection& tags);

    /// Decodes the value of one field. `rawData` points at the field's type
    /// character; `length` is the number of bytes available from there to
    /// the end of the tag block.
    static Tag FromRawData(const uint8_t* rawData, size_t length);

    /// The value bytes of one field (everything after the type character).
    static std::vector<uint8_t> ToRawData(const Tag& tag,
                                          TagModifier additionalModifier = TagModifier::NONE);

    /// The type character of one field.
    static uint8_t TagTypeCode(const Tag& tag,
                               TagModifier additionalModifier = TagModifier::NONE);
};

namespace internal {

/// Reads an array's 32-bit count and elements from `data` starting at
/// `offset` (which points at the count) and advances `offset` past them.
/// Refuses counts that reach past the end of the data before reserving.
template <typename T>
std::vector<T> ReadTagArray(const uint8_t* data, size_t length, size_t& offset);

template <typename T>
std::vector<T> ReadTagArray(const std::vector<uint8_t>& data, size_t& offset)
{
    return ReadTagArray<T>(data.data(), data.size(), offset);
}

/// Size in bytes of the field whose type character stands at `typeOffset`
/// of a tag block of `length` bytes, counted from the type character to the
/// end of the value. Throws std::runtime_error when the type is unknown or
/// the field does not fit the block.
size_t TagFieldValueSize(const uint8_t* block, size_t length, size_t typeOffset);

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik

#endif
