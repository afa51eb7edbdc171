#ifndef ZVBAM_RECORD_TAG_H
#define ZVBAM_RECORD_TAG_H

#include <cstdint>
#include <string>
#include <vector>

#include <boost/variant.hpp>

namespace Zorvik {
namespace BAM {

/// How a value is written in SAM: an integer as a printable character ("A"),
/// a string as a hex string ("H").
enum class TagModifier : int32_t
{
    NONE = 0,
    ASCII_CHAR,
    HEX_STRING
};

/// Index of the alternative a Tag holds. The order is fixed: the codec
/// dispatches on it and prints it in its messages.
enum class TagType : int32_t
{
    EMPTY = 0,
    INT8,
    UINT8,
    INT16,
    UINT16,
    INT32,
    UINT32,
    FLOAT,
    STRING,
    INT8_ARRAY,
    UINT8_ARRAY,
    INT16_ARRAY,
    UINT16_ARRAY,
    INT32_ARRAY,
    UINT32_ARRAY,
    FLOAT_ARRAY
};

using TagVariant =
    boost::variant<boost::blank, int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, float,
                   std::string, std::vector<int8_t>, std::vector<uint8_t>, std::vector<int16_t>,
                   std::vector<uint16_t>, std::vector<int32_t>, std::vector<uint32_t>,
                   std::vector<float>>;

/// The value of one optional field of a BAM record.
class Tag
{
public:
    Tag() = default;

    Tag(int8_t value);
    Tag(uint8_t value);
    Tag(int16_t value);
    Tag(uint16_t value);
    Tag(int32_t value);
    Tag(uint32_t value);
    Tag(float value);
    Tag(std::string value);
    Tag(std::vector<int8_t> value);
    Tag(std::vector<uint8_t> value);
    Tag(std::vector<int16_t> value);
    Tag(std::vector<uint16_t> value);
    Tag(std::vector<int32_t> value);
    Tag(std::vector<uint32_t> value);
    Tag(std::vector<float> value);

    Tag(int8_t value, TagModifier mod);
    Tag(uint8_t value, TagModifier mod);
    Tag(int16_t value, TagModifier mod);
    Tag(uint16_t value, TagModifier mod);
    Tag(int32_t value, TagModifier mod);
    Tag(uint32_t value, TagModifier mod);
    Tag(float value, TagModifier mod);
    Tag(std::string value, TagModifier mod);
    Tag(std::vector<int8_t> value, TagModifier mod);
    Tag(std::vector<uint8_t> value, TagModifier mod);
    Tag(std::vector<int16_t> value, TagModifier mod);
    Tag(std::vector<uint16_t> value, TagModifier mod);
    Tag(std::vector<int32_t> value, TagModifier mod);
    Tag(std::vector<uint32_t> value, TagModifier mod);
    Tag(std::vector<float> value, TagModifier mod);

    // A C string literal must become a string tag, never a bool or pointer.
    Tag(const char* value);

    Tag(const Tag&) = default;
    Tag(Tag&&) noexcept = default;
    Tag& operator=(const Tag&) = default;
    Tag& operator=(Tag&&) noexcept = default;
    ~Tag() = default;

    // Assigning a bare value replaces the data and keeps the modifier.
    Tag& operator=(int8_t value);
    Tag& operator=(uint8_t value);
    Tag& operator=(int16_t value);
    Tag& operator=(uint16_t value);
    Tag& operator=(int32_t value);
    Tag& operator=(uint32_t value);
    Tag& operator=(float value);
    Tag& operator=(std::string value);
    Tag& operator=(std::vector<int8_t> value);
    Tag& operator=(std::vector<uint8_t> value);
    Tag& operator=(std::vector<int16_t> value);
    Tag& operator=(std::vector<uint16_t> value);
    Tag& operator=(std::vector<int32_t> value);
    Tag& operator=(std::vector<uint32_t> value);
    Tag& operator=(std::vector<float> value);

    TagType Type() const;
    TagModifier Modifier() const;
    Tag& Modifier(TagModifier mod);
    const TagVariant& Data() const;

    bool IsNull() const;
    bool IsIntegral() const;

    int8_t ToInt8() const;
    uint8_t ToUInt8() const;
    int16_t ToInt16() const;
    uint16_t ToUInt16() const;
    int32_t ToInt32() const;
    uint32_t ToUInt32() const;

    /// The stored integer widened to 64 bits (signed by sign extension,
    /// unsigned by zero extension); the conversion error for other kinds.
    int64_t ToInt64() const;

private:
    TagVariant data_;
    TagModifier modifier_ = TagModifier::NONE;
};

/// Type name of an alternative as the conversion messages print it.
const char* TagTypeName(TagType type);

}  // namespace BAM
}  // namespace Zorvik

#endif
