/*
 * Tests BamTagCodec, which converts between a TagCollection and a raw tag block. Encode writes
 * each field as a two-byte name, a type code and the value, and Decode parses a block back.
 * ToRawData, FromRawData and TagTypeCode handle one value without its name. The tests check exact
 * byte layouts, a round trip over every type, the exact message of each refusal, and that
 * truncated or corrupted blocks raise an error instead of being read past their end.
 */
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "record/BamTagCodec.h"

using namespace Zorvik::BAM;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

template <typename T>
void Append(std::vector<uint8_t>& out, T value)
{
    uint8_t b[sizeof(T)];
    std::memcpy(b, &value, sizeof(T));
    out.insert(out.end(), b, b + sizeof(T));
}

// Only runtime_error is captured, so any other exception escapes and fails the test.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<no error>";
}

}  // namespace

TEST(BamTagCodec, DecodesEveryTypeAndEncodesItBack)
{
    TagCollection tags;
    // One field per type and modifier, including a hex string and an empty array, each under a
    // distinct two-character name.
    tags["aa"] = Tag{uint8_t{'q'}, TagModifier::ASCII_CHAR};
    tags["ab"] = Tag{int8_t{-5}};
    tags["ac"] = Tag{uint8_t{250}};
    tags["ad"] = Tag{int16_t{-300}};
    tags["ae"] = Tag{uint16_t{60000}};
    tags["af"] = Tag{int32_t{-70000}};
    tags["ag"] = Tag{uint32_t{4000000000u}};
    tags["ah"] = Tag{1.5f};
    tags["ai"] = Tag{"text"};
    tags["aj"] = Tag{std::string{"1AE3"}, TagModifier::HEX_STRING};
    tags["ba"] = Tag{std::vector<int8_t>{-1, 2}};
    tags["bb"] = Tag{std::vector<uint8_t>{0, 255}};
    tags["bc"] = Tag{std::vector<int16_t>{-32768, 32767}};
    tags["bd"] = Tag{std::vector<uint16_t>{0, 65535}};
    tags["be"] = Tag{std::vector<int32_t>{-2, 3}};
    tags["bf"] = Tag{std::vector<uint32_t>{7}};
    tags["bg"] = Tag{std::vector<float>{0.5f, -2.0f}};
    tags["bh"] = Tag{std::vector<uint16_t>{}};

    // Decoding the encoded block must restore type, modifier and value, and re-encoding the
    // decoded set must give the same bytes.
    const auto block = BamTagCodec::Encode(tags);
    const auto decoded = BamTagCodec::Decode(block);
    ASSERT_EQ(tags.size(), decoded.size());
    for (const auto& [name, tag] : tags) {
        SCOPED_TRACE(name);
        const auto& other = decoded.at(name);
        EXPECT_EQ(tag.Type(), other.Type());
        EXPECT_EQ(tag.Modifier(), other.Modifier());
        EXPECT_TRUE(tag.Data() == other.Data());
    }
    EXPECT_EQ(block, BamTagCodec::Encode(decoded));
}

TEST(BamTagCodec, ByteLayoutOfFields)
{
    // An empty block decodes to no fields.
    EXPECT_TRUE(BamTagCodec::Decode(std::vector<uint8_t>{}).empty());

    // A string field is the name, 'Z', the characters and a terminating NUL.
    const auto rg = Bytes(std::string{"RGZabc", 6} + '\0');
    const auto tags = BamTagCodec::Decode(rg);
    ASSERT_EQ(1u, tags.size());
    EXPECT_EQ("abc", boost::get<std::string>(tags.at("RG").Data()));
    EXPECT_EQ(TagModifier::NONE, tags.at("RG").Modifier());
    EXPECT_EQ(rg, BamTagCodec::Encode(tags));

    // lower-case "a" reads as a character and is written back as "A"
    const auto lower = BamTagCodec::Decode(std::vector<uint8_t>{'x', 'y', 'a', 113});
    EXPECT_EQ(TagModifier::ASCII_CHAR, lower.at("xy").Modifier());
    EXPECT_EQ((std::vector<uint8_t>{'x', 'y', 'A', 113}), BamTagCodec::Encode(lower));

    // names in byte order; integers keep their own width
    TagCollection two;
    // "RG" is upper case, so it sorts before "zm". The int32 5 is written with code 'i' and four
    // little-endian bytes.
    two["zm"] = Tag{int32_t{5}};
    two["RG"] = Tag{"x"};
    EXPECT_EQ((std::vector<uint8_t>{'R', 'G', 'Z', 'x', 0, 'z', 'm', 'i', 5, 0, 0, 0}),
              BamTagCodec::Encode(two));

    // a name that occurs twice keeps the later value
    std::vector<uint8_t> twice{'z', 'm', 'C', 1, 'z', 'm', 'C', 2};
    EXPECT_EQ(2, BamTagCodec::Decode(twice).at("zm").ToInt32());
    // and only the later value's modifier: a character followed by a number
    // is a number, written back as one
    std::vector<uint8_t> charThenNumber{'x', 'y', 'A', 113, 'x', 'y', 'C', 5};
    const auto decoded = BamTagCodec::Decode(charThenNumber);
    EXPECT_EQ(TagModifier::NONE, decoded.at("xy").Modifier());
    EXPECT_EQ((std::vector<uint8_t>{'x', 'y', 'C', 5}), BamTagCodec::Encode(decoded));
}

TEST(BamTagCodec, RawValueBytesAndTypeCodes)
{
    // ToRawData writes a value with no name or type code. An empty string is a lone NUL, an empty
    // uint16 array is subtype 'S' with a four-byte zero count, and 1.0f is its IEEE-754 bytes in
    // little-endian order.
    EXPECT_EQ((std::vector<uint8_t>{0}), BamTagCodec::ToRawData(Tag{std::string{}}));
    EXPECT_EQ((std::vector<uint8_t>{'S', 0, 0, 0, 0}),
              BamTagCodec::ToRawData(Tag{std::vector<uint16_t>{}}));
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3F}), BamTagCodec::ToRawData(Tag{1.0f}));

    // TagTypeCode honours the modifier for characters and strings. A HEX_STRING modifier on an
    // int32 is ignored, giving 'i', and Encode writes the plain integer.
    EXPECT_EQ('A', BamTagCodec::TagTypeCode(Tag{uint8_t{65}}, TagModifier::ASCII_CHAR));
    EXPECT_EQ('Z', BamTagCodec::TagTypeCode(Tag{"s"}));
    EXPECT_EQ('H', BamTagCodec::TagTypeCode(Tag{std::string{"s"}, TagModifier::HEX_STRING}));
    EXPECT_EQ('H', BamTagCodec::TagTypeCode(Tag{"s"}, TagModifier::HEX_STRING));
    EXPECT_EQ('B', BamTagCodec::TagTypeCode(Tag{std::vector<float>{}}));
    EXPECT_EQ('i', BamTagCodec::TagTypeCode(Tag{int32_t{1}, TagModifier::HEX_STRING}));

    TagCollection hexInt;
    hexInt["xx"] = Tag{int32_t{1}, TagModifier::HEX_STRING};
    EXPECT_EQ((std::vector<uint8_t>{'x', 'x', 'i', 1, 0, 0, 0}), BamTagCodec::Encode(hexInt));

    TagCollection ascii;
    ascii["xx"] = Tag{uint8_t{126}, TagModifier::ASCII_CHAR};
    EXPECT_EQ((std::vector<uint8_t>{'x', 'x', 'A', 126}), BamTagCodec::Encode(ascii));

    // Unlike BamRecordImpl::AddTag, Encode skips a field with an empty value and writes nothing
    // for it.
    TagCollection emptyValue;
    emptyValue["zm"] = Tag{};
    EXPECT_TRUE(BamTagCodec::Encode(emptyValue).empty());

    // FromRawData reads from the type code onward: 'B', subtype 'f', a four-byte count of 2, then
    // two floats.
    const uint8_t floats[] = {'B', 'f', 2, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40};
    const auto array = BamTagCodec::FromRawData(floats, sizeof(floats));
    EXPECT_EQ((std::vector<float>{1.0f, 2.0f}), boost::get<std::vector<float>>(array.Data()));
}

TEST(BamTagCodec, EncodingErrors)
{
    struct Case
    {
        const char* label;
        std::function<void()> call;
        std::string message;
    };
    // Puts one field into a collection and encodes it, so each case tests a single name and value.
    auto encodeOne = [](const std::string& name, Tag tag) {
        TagCollection tags;
        tags[name] = std::move(tag);
        BamTagCodec::Encode(tags);
    };
    // Characters 32 and 127 are refused, as is a string in character form, and names must be
    // exactly two characters. The one-character name with an empty value shows that the name is
    // checked before the value. TagTypeCode checks that an integer fits a character and that the
    // type has a character form.
    const std::vector<Case> cases = {
        {"ascii 127", [&] { encodeOne("xx", Tag{uint8_t{127}, TagModifier::ASCII_CHAR}); },
         "not valid ASCII"},
        {"ascii 32", [&] { encodeOne("xx", Tag{uint8_t{32}, TagModifier::ASCII_CHAR}); },
         "not valid ASCII"},
        {"ascii string", [&] { encodeOne("xx", Tag{std::string{"a"}, TagModifier::ASCII_CHAR}); },
         "conversion not supported"},
        {"one-char name", [&] { encodeOne("X", Tag{}); }, "malformatted tag name: X"},
        {"three-char name", [&] { encodeOne("abc", Tag{int32_t{1}}); },
         "malformatted tag name: abc"},
        {"NUL in string", [&] { encodeOne("xx", Tag{std::string{"a\0b", 3}}); },
         "string tag value contains a NUL byte"},
        {"type code of ascii 127",
         [] { BamTagCodec::TagTypeCode(Tag{int32_t{127}}, TagModifier::ASCII_CHAR); },
         "invalid integer value for ASCII char, value: 127"},
        {"type code of ascii -1",
         [] { BamTagCodec::TagTypeCode(Tag{int8_t{-1}}, TagModifier::ASCII_CHAR); },
         "invalid integer value for ASCII char, value: -1"},
        {"type code of ascii float",
         [] { BamTagCodec::TagTypeCode(Tag{1.0f}, TagModifier::ASCII_CHAR); },
         "tag-type not convertible to ASCII, tag-type: 7"},
        {"type code of empty", [] { BamTagCodec::TagTypeCode(Tag{}); },
         "unsupported tag-type encountered: 0"},
        {"raw data of empty", [] { BamTagCodec::ToRawData(Tag{}); },
         "unsupported tag-type encountered: 0"},
        {"raw data of ascii float",
         [] { BamTagCodec::ToRawData(Tag{1.0f}, TagModifier::ASCII_CHAR); },
         "conversion not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.message, ErrorOf(c.call));
    }
}

// Blocks from outside: every truncation and corruption is an error, never a
// read past the block (run under AddressSanitizer to see it).
TEST(BamTagCodec, MalformedBlocksAreRefused)
{
    // One array has a count of 0xFFFFFFFF with no elements, and the other has a count of 3
    // followed by only two int16 elements.
    std::vector<uint8_t> hugeCount{'x', 'x', 'B', 'I'};
    Append<uint32_t>(hugeCount, 0xFFFFFFFFu);
    std::vector<uint8_t> shortArray{'x', 'x', 'B', 's'};
    Append<uint32_t>(shortArray, 3);
    Append<int16_t>(shortArray, 1);
    Append<int16_t>(shortArray, 2);

    struct Case
    {
        const char* label;
        std::vector<uint8_t> block;
        std::string message;
    };
    // Each refusal names the damage: a field with no type, a value shorter than its type, a string
    // with no NUL, or an array count beyond the remaining bytes.
    const std::vector<Case> cases = {
        {"name only", {'x', 'x'}, "malformed BAM tag block: tag field is cut short"},
        {"int cut short", {'x', 'x', 'i', 1, 2}, "malformed BAM tag block: tag value is cut short"},
        {"char missing", {'x', 'x', 'A'}, "malformed BAM tag block: tag value is cut short"},
        {"string without NUL", {'x', 'x', 'Z', 'a', 'b'},
         "malformed BAM tag block: string tag value is not terminated"},
        {"array header cut", {'x', 'x', 'B', 'C', 1, 0},
         "malformed BAM tag block: tag value is cut short"},
        {"array count too large", hugeCount,
         "malformed BAM tag block: array tag value runs past the end of the tag block"},
        {"array elements missing", shortArray,
         "malformed BAM tag block: array tag value runs past the end of the tag block"},
        {"unknown type", {'x', 'x', 'd', 1}, "unsupported tag-type encountered: d"},
        {"unknown array subtype", {'x', 'x', 'B', 'q', 0, 0, 0, 0},
         "unsupported array-tag-type encountered: q"},
        // a type byte that is a control byte is spelt out
        {"type of a line feed", {'x', 'x', '\n', 1}, "unsupported tag-type encountered: \\n"},
        {"array subtype of a CR", {'x', 'x', 'B', '\r', 0, 0, 0, 0},
         "unsupported array-tag-type encountered: \\x0d"},
        {"good field then cut field", {'a', 'b', 'C', 1, 'x', 'x', 'S', 1},
         "malformed BAM tag block: tag value is cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.message, ErrorOf([&] { BamTagCodec::Decode(c.block); }));
        // the same bytes through the single-value reader (all but the last
        // case are bad in their first field)
        if (c.block.size() > 2 && std::string{c.label} != "good field then cut field") {
            const auto message =
                ErrorOf([&] { BamTagCodec::FromRawData(c.block.data() + 2, c.block.size() - 2); });
            EXPECT_NE("<no error>", message);
        }
    }

    // cut the valid encoding of every kind at every length
    TagCollection all;
    all["aa"] = Tag{uint8_t{'q'}, TagModifier::ASCII_CHAR};
    all["ai"] = Tag{"text"};
    all["bd"] = Tag{std::vector<uint16_t>{0, 65535}};
    all["bg"] = Tag{std::vector<float>{0.5f}};
    all["zz"] = Tag{int32_t{5}};
    // The block covers a character, a string, two arrays and an int32, so the prefixes below cut
    // each kind of field.
    const auto block = BamTagCodec::Encode(all);
    // Each prefix from one byte to one short of the whole either decodes as whole fields or fails
    // with the "malformed" prefix. None reaches the unsupported-type message, because the cuts
    // keep the type bytes as written.
    for (size_t cut = 1; cut < block.size(); ++cut) {
        std::vector<uint8_t> part(block.begin(), block.begin() + cut);
        const auto message = ErrorOf([&] { BamTagCodec::Decode(part); });
        // a cut that falls exactly between two fields is a valid shorter block
        if (message != "<no error>") {
            EXPECT_EQ(0u, message.find("malformed BAM tag block: ")) << message;
        }
    }
}
