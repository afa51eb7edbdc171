/*
 * Converts between the binary form of BAM optional fields and TagCollection/Tag values. Decoding
 * walks the block field by field: a two-byte name, a type character, then a value that ReadValue
 * decodes through ReadScalar, ReadString or ReadTagArray. Each of these advances one shared offset
 * and throws std::runtime_error when the bytes run out. Encoding takes the type character from
 * TypeCoder, or uses 'A' when the ASCII modifier applies and 'H' for a hex-flagged string, and
 * appends the value bytes with ValueWriter. Scalars and array elements are copied with memcpy in
 * host byte order, and TagFieldValueSize measures one field without decoding it.
 */
#include "record/BamTagCodec.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "utility/BoundedText.h"

namespace Zorvik {
namespace BAM {
namespace {

// Every truncation error shares this prefix, so a cut-short block always yields the same family of
// messages.
[[noreturn]] void ThrowTruncated(const char* what)
{
    throw std::runtime_error{std::string{"malformed BAM tag block: "} + what};
}

[[noreturn]] void ThrowUnsupportedType(uint8_t type)
{
    throw std::runtime_error{"unsupported tag-type encountered: " +
                             Utility::BoundedText(std::string(1, static_cast<char>(type)))};
}

[[noreturn]] void ThrowUnsupportedArrayType(uint8_t subtype)
{
    throw std::runtime_error{"unsupported array-tag-type encountered: " +
                             Utility::BoundedText(std::string(1, static_cast<char>(subtype)))};
}

template <typename T>
T ReadScalar(const uint8_t* data, size_t length, size_t& offset)
{
    // offset > length is tested first so that length - offset cannot wrap as an unsigned value;
    // for example, length 5 and offset 3 reading an int32_t gives 2 < 4, which throws.
    if (offset > length || length - offset < sizeof(T)) ThrowTruncated("tag value is cut short");
    T value;
    // memcpy avoids an unaligned or type-punned load; the bytes are taken in host order.
    std::memcpy(&value, data + offset, sizeof(T));
    offset += sizeof(T);
    return value;
}

std::string ReadString(const uint8_t* data, size_t length, size_t& offset)
{
    if (offset > length) ThrowTruncated("string tag value is cut short");
    const auto* begin = data + offset;
    // Searches only the bytes left in the block, so an unterminated string throws instead of
    // reading past length.
    const auto* nul = static_cast<const uint8_t*>(std::memchr(begin, 0, length - offset));
    if (nul == nullptr) ThrowTruncated("string tag value is not terminated");
    std::string result{reinterpret_cast<const char*>(begin), static_cast<size_t>(nul - begin)};
    // The +1 steps past the NUL; for example, "ab\0" moves offset by 3.
    offset += result.size() + 1;
    return result;
}

// Gives the byte width of one array element for a 'B' subtype letter; an unknown letter throws, so
// the function never falls off its end.
size_t ArrayElementSize(uint8_t subtype)
{
    switch (subtype) {
        case 'c':
        case 'C':
            return 1;
        case 's':
        case 'S':
            return 2;
        case 'i':
        case 'I':
        case 'f':
            return 4;
        default:
            ThrowUnsupportedArrayType(subtype);
    }
}

// Decodes the value whose type character is data[offset - 1]; offset points
// at the first value byte and is moved past the value.
Tag ReadValue(uint8_t type, const uint8_t* data, size_t length, size_t& offset)
{
    switch (type) {
        case 'A':
        case 'a':
            // 'A' and 'a' are both read as one byte and flagged ASCII_CHAR; Encode and TagTypeCode
            // write such a value back as 'A'.
            return Tag{ReadScalar<uint8_t>(data, length, offset), TagModifier::ASCII_CHAR};
        case 'c':
            return Tag{ReadScalar<int8_t>(data, length, offset)};
        case 'C':
            return Tag{ReadScalar<uint8_t>(data, length, offset)};
        case 's':
            return Tag{ReadScalar<int16_t>(data, length, offset)};
        case 'S':
            return Tag{ReadScalar<uint16_t>(data, length, offset)};
        case 'i':
            return Tag{ReadScalar<int32_t>(data, length, offset)};
        case 'I':
            return Tag{ReadScalar<uint32_t>(data, length, offset)};
        case 'f':
            return Tag{ReadScalar<float>(data, length, offset)};
        case 'Z':
            return Tag{ReadString(data, length, offset)};
        case 'H':
            return Tag{ReadString(data, length, offset), TagModifier::HEX_STRING};
        case 'B': {
            // The subtype byte follows 'B'; ReadTagArray then reads the 32-bit count and the
            // elements.
            const auto subtype = ReadScalar<uint8_t>(data, length, offset);
            switch (subtype) {
                case 'c':
                    return Tag{internal::ReadTagArray<int8_t>(data, length, offset)};
                case 'C':
                    return Tag{internal::ReadTagArray<uint8_t>(data, length, offset)};
                case 's':
                    return Tag{internal::ReadTagArray<int16_t>(data, length, offset)};
                case 'S':
                    return Tag{internal::ReadTagArray<uint16_t>(data, length, offset)};
                case 'i':
                    return Tag{internal::ReadTagArray<int32_t>(data, length, offset)};
                case 'I':
                    return Tag{internal::ReadTagArray<uint32_t>(data, length, offset)};
                case 'f':
                    return Tag{internal::ReadTagArray<float>(data, length, offset)};
                default:
                    ThrowUnsupportedArrayType(subtype);
            }
        }
        default:
            ThrowUnsupportedType(type);
    }
}

// True when either the tag's own modifier or the caller's extra modifier equals wanted, so a
// caller can force ASCII or hex treatment without changing the tag.
bool ModifierCounts(const Tag& tag, TagModifier additional, TagModifier wanted)
{
    return tag.Modifier() == wanted || additional == wanted;
}

template <typename T>
void AppendScalar(std::vector<uint8_t>& out, T value)
{
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// The type code of a value: the same letters serve a scalar and the element
// type of an array.
template <typename T>
constexpr uint8_t TypeCode()
{
    if constexpr (std::is_same_v<T, int8_t>) return 'c';
    if constexpr (std::is_same_v<T, uint8_t>) return 'C';
    if constexpr (std::is_same_v<T, int16_t>) return 's';
    if constexpr (std::is_same_v<T, uint16_t>) return 'S';
    if constexpr (std::is_same_v<T, int32_t>) return 'i';
    if constexpr (std::is_same_v<T, uint32_t>) return 'I';
    if constexpr (std::is_same_v<T, float>) return 'f';
}

template <typename T>
struct IsVector : std::false_type
{};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type
{};

// Appends the value bytes of one field (without name and type character).
struct ValueWriter : public boost::static_visitor<void>
{
    explicit ValueWriter(std::vector<uint8_t>& out) : out_{out} {}

    // A blank value has no type character to write, so it throws.
    void operator()(const boost::blank&) const
    {
        throw std::runtime_error{"unsupported tag-type encountered: 0"};
    }

    void operator()(const std::string& value) const
    {
        // A "Z" or "H" value ends at its first NUL: an embedded NUL would
        // silently cut the value and shift every following field.
        if (value.find('\0') != std::string::npos)
            throw std::runtime_error{"string tag value contains a NUL byte"};
        // Writes the string bytes and then a terminating NUL, so a value of length n takes n + 1
        // bytes.
        out_.insert(out_.end(), value.begin(), value.end());
        out_.push_back(0);
    }

    template <typename T>
    void operator()(const std::vector<T>& values) const
    {
        // The count is written as a uint32_t, so a larger array is refused before any byte is
        // appended.
        if (values.size() > std::numeric_limits<uint32_t>::max())
            throw std::runtime_error{"array tag value has too many elements"};
        // The array layout is the subtype letter, a 4-byte count, then the raw element bytes; for
        // example, three uint16_t values take 1 + 4 + 6 = 11 bytes after the 'B'.
        out_.push_back(TypeCode<T>());
        AppendScalar<uint32_t>(out_, static_cast<uint32_t>(values.size()));
        // Elements are copied as their in-memory bytes, in host byte order.
        const auto* bytes = reinterpret_cast<const uint8_t*>(values.data());
        out_.insert(out_.end(), bytes, bytes + values.size() * sizeof(T));
    }

    // Catches every arithmetic alternative; enable_if keeps it from competing with the string and
    // vector overloads.
    template <typename T>
    std::enable_if_t<std::is_arithmetic_v<T>> operator()(const T& value) const
    {
        AppendScalar<T>(out_, value);
    }

    std::vector<uint8_t>& out_;
};

// Chooses the type character from the value alone: 'Z' for any string, 'B' for any array and the
// scalar letter otherwise. Callers substitute 'A' or 'H' from the modifiers.
struct TypeCoder : public boost::static_visitor<uint8_t>
{
    uint8_t operator()(const boost::blank&) const
    {
        throw std::runtime_error{"unsupported tag-type encountered: 0"};
    }
    uint8_t operator()(const std::string&) const { return 'Z'; }
    template <typename T>
    uint8_t operator()(const std::vector<T>&) const
    {
        return 'B';
    }
    template <typename T>
    std::enable_if_t<std::is_arithmetic_v<T>, uint8_t> operator()(const T&) const
    {
        return TypeCode<T>();
    }
};

// The one printable byte of an "A" field; the two messages of the writers.
uint8_t AsciiByte(const Tag& tag)
{
    // Only an integral value can become a character, and it must lie in 33 to 126, the printable
    // range without space; for example, 65 passes and 32 throws.
    if (!tag.IsIntegral()) throw std::runtime_error{"conversion not supported"};
    const auto value = tag.ToInt64();
    if (value < 33 || value > 126) throw std::runtime_error{"not valid ASCII"};
    return static_cast<uint8_t>(value);
}

}  // namespace

namespace internal {

// Reads the 32-bit count, checks that count elements fit in the bytes left, then copies them with
// a single memcpy.
template <typename T>
std::vector<T> ReadTagArray(const uint8_t* data, size_t length, size_t& offset)
{
    const auto count = ReadScalar<uint32_t>(data, length, offset);
    // Check the count against the bytes left before reserving: a crafted
    // count must not turn into a multi-gigabyte allocation.
    if (static_cast<uint64_t>(count) * sizeof(T) > length - offset)
        ThrowTruncated("array tag value runs past the end of the tag block");
    // After the check, count * sizeof(T) fits in the remaining bytes, so the size_t product cannot
    // overflow here.
    std::vector<T> result(count);
    // memcpy is skipped for zero elements, so it is never given data() of an empty vector.
    if (count > 0) std::memcpy(result.data(), data + offset, count * sizeof(T));
    offset += count * sizeof(T);
    return result;
}

// Explicit instantiations for the seven element types that ReadValue uses, so other translation
// units can link to them with only a declaration.
template std::vector<int8_t> ReadTagArray<int8_t>(const uint8_t*, size_t, size_t&);
template std::vector<uint8_t> ReadTagArray<uint8_t>(const uint8_t*, size_t, size_t&);
template std::vector<int16_t> ReadTagArray<int16_t>(const uint8_t*, size_t, size_t&);
template std::vector<uint16_t> ReadTagArray<uint16_t>(const uint8_t*, size_t, size_t&);
template std::vector<int32_t> ReadTagArray<int32_t>(const uint8_t*, size_t, size_t&);
template std::vector<uint32_t> ReadTagArray<uint32_t>(const uint8_t*, size_t, size_t&);
template std::vector<float> ReadTagArray<float>(const uint8_t*, size_t, size_t&);

// Returns the byte size of one field from its type character to the end of its value, without
// decoding it; for example, an 'i' field gives 1 + 4 = 5.
size_t TagFieldValueSize(const uint8_t* block, size_t length, size_t typeOffset)
{
    if (typeOffset >= length) ThrowTruncated("tag field is cut short");
    const auto type = block[typeOffset];
    const size_t valueOffset = typeOffset + 1;
    // This cannot wrap because typeOffset < length, so valueOffset is at most length and available
    // may be zero.
    const size_t available = length - valueOffset;
    size_t valueSize = 0;
    switch (type) {
        case 'A':
        case 'a':
        case 'c':
        case 'C':
            valueSize = 1;
            break;
        case 's':
        case 'S':
            valueSize = 2;
            break;
        case 'i':
        case 'I':
        case 'f':
            valueSize = 4;
            break;
        case 'Z':
        case 'H': {
            // The size includes the NUL; for example, "ab\0" gives 3.
            const auto* nul = std::memchr(block + valueOffset, 0, available);
            if (nul == nullptr) ThrowTruncated("string tag value is not terminated");
            valueSize = static_cast<size_t>(static_cast<const uint8_t*>(nul) -
                                            (block + valueOffset)) + 1;
            break;
        }
        case 'B': {
            // A 'B' header is one subtype byte followed by a 4-byte count.
            if (available < 5) ThrowTruncated("array tag header is cut short");
            const auto elementSize = ArrayElementSize(block[valueOffset]);
            uint32_t count;
            std::memcpy(&count, block + valueOffset + 1, sizeof(count));
            // Computed in 64 bits so a huge count cannot wrap; for example, subtype 'S' with count
            // 3 gives 5 + 6 = 11, and the function returns 12.
            const uint64_t total = 5 + static_cast<uint64_t>(count) * elementSize;
            if (total > available) ThrowTruncated("array tag value runs past the end of the tag block");
            valueSize = static_cast<size_t>(total);
            break;
        }
        default:
            ThrowUnsupportedType(type);
    }
    // This check is what catches the fixed-size types, whose cases only set a width.
    if (valueSize > available) ThrowTruncated("tag value is cut short");
    return 1 + valueSize;
}

}  // namespace internal

TagCollection BamTagCodec::Decode(const std::vector<uint8_t>& data)
{
    return Decode(data.data(), data.size());
}

// Fields are read until offset reaches length exactly; a block that ends mid-field throws instead
// of returning a partial collection.
TagCollection BamTagCodec::Decode(const uint8_t* data, size_t length)
{
    TagCollection tags;
    size_t offset = 0;
    while (offset < length) {
        if (length - offset < 3) ThrowTruncated("tag field is cut short");
        // The name is taken as two raw bytes, and their characters are not checked.
        const std::string name{reinterpret_cast<const char*>(data + offset), 2};
        const auto type = data[offset + 2];
        // offset now points at the first value byte, as ReadValue expects; for example, a 'C'
        // field moves it from 0 to 3 and then to 4.
        offset += 3;
        Tag value = ReadValue(type, data, length, offset);
        Tag& entry = tags[name];
        // The whole value replaces the entry, modifier included: a name that
        // occurs twice ends with its later value and that value's modifier
        // only. Then mark the two kinds whose written form the modifier
        // decides.
        entry = value;
        if (type == 'A' || type == 'a') entry.Modifier(TagModifier::ASCII_CHAR);
        if (type == 'H') entry.Modifier(TagModifier::HEX_STRING);
    }
    return tags;
}

std::vector<uint8_t> BamTagCodec::Encode(const TagCollection& tags)
{
    std::vector<uint8_t> out;
    // Fields are written in TagCollection's iteration order, so the byte layout follows that
    // ordering.
    for (const auto& [name, tag] : tags) {
        if (name.size() != 2)
            throw std::runtime_error{"malformatted tag name: " + Utility::BoundedText(name)};
        // A null tag is dropped entirely, name included.
        if (tag.IsNull()) continue;
        out.push_back(static_cast<uint8_t>(name[0]));
        out.push_back(static_cast<uint8_t>(name[1]));
        // Only the tag's own modifier is consulted here; ASCII output is 'A' followed by one byte.
        if (tag.Modifier() == TagModifier::ASCII_CHAR) {
            const auto byte = AsciiByte(tag);
            out.push_back('A');
            out.push_back(byte);
            continue;
        }
        auto code = boost::apply_visitor(TypeCoder{}, tag.Data());
        // A hex-flagged string keeps its bytes but is written with type 'H'.
        if (code == 'Z' && tag.Modifier() == TagModifier::HEX_STRING) code = 'H';
        out.push_back(code);
        boost::apply_visitor(ValueWriter{out}, tag.Data());
    }
    return out;
}

Tag BamTagCodec::FromRawData(const uint8_t* rawData, size_t length)
{
    // rawData[0] is the type character and the value follows it, so offset starts one past the
    // type as ReadValue expects.
    if (rawData == nullptr || length == 0) ThrowTruncated("tag field is cut short");
    size_t offset = 1;
    return ReadValue(rawData[0], rawData, length, offset);
}

// Writes only the value bytes, with no name or type character; an array still begins with its
// subtype and count.
std::vector<uint8_t> BamTagCodec::ToRawData(const Tag& tag, TagModifier additionalModifier)
{
    std::vector<uint8_t> out;
    if (ModifierCounts(tag, additionalModifier, TagModifier::ASCII_CHAR)) {
        out.push_back(AsciiByte(tag));
        return out;
    }
    boost::apply_visitor(ValueWriter{out}, tag.Data());
    return out;
}

// Makes the same type choice as Encode but also honours additionalModifier, and its ASCII errors
// report the tag type or the value.
uint8_t BamTagCodec::TagTypeCode(const Tag& tag, TagModifier additionalModifier)
{
    if (ModifierCounts(tag, additionalModifier, TagModifier::ASCII_CHAR)) {
        if (!tag.IsIntegral())
            throw std::runtime_error{"tag-type not convertible to ASCII, tag-type: " +
                                     std::to_string(static_cast<int>(tag.Type()))};
        const auto value = tag.ToInt64();
        if (value < 33 || value > 126)
            throw std::runtime_error{"invalid integer value for ASCII char, value: " +
                                     std::to_string(value)};
        return 'A';
    }
    const auto code = boost::apply_visitor(TypeCoder{}, tag.Data());
    if (code == 'Z' && ModifierCounts(tag, additionalModifier, TagModifier::HEX_STRING))
        return 'H';
    return code;
}

}  // namespace BAM
}  // namespace Zorvik
