/*
 * Checks Tag's integer conversions, type reporting, modifier handling on assignment, typed variant
 * access, and the ordering of TagCollection. The conversion test is table driven. Each
 * ConversionCase pairs a source tag with a conversion wrapper and an expected outcome, and a
 * single loop dispatches on that outcome. It either compares the converted value or catches the
 * exact exception type and checks its message.
 */
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/numeric/conversion/cast.hpp>

#include "record/Tag.h"
#include "record/TagCollection.h"

using namespace Zorvik::BAM;

namespace {

// Which result a case expects: a value, a boost positive or negative overflow, or a
// std::runtime_error for a source type that cannot be converted.
enum class Outcome
{
    Value,
    Positive,
    Negative,
    NotSupported
};

// convert wraps one To* member, so cases with different target types share one signature returning
// int64_t.
struct ConversionCase
{
    const char* label;
    Tag tag;
    std::function<int64_t(const Tag&)> convert;
    Outcome outcome;
    int64_t value;             // for Outcome::Value
    std::string message = {};  // for Outcome::NotSupported
};

// The type-name text expected in the message when a string tag is converted, kept in one constant
// because it is long.
const std::string StringName = "NSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE";

// These widen each result to int64_t, which holds every value of all six target types, so
// 4294967295 from ToUInt32 compares without loss.
int64_t ToI8(const Tag& t) { return t.ToInt8(); }
int64_t ToU8(const Tag& t) { return t.ToUInt8(); }
int64_t ToI16(const Tag& t) { return t.ToInt16(); }
int64_t ToU16(const Tag& t) { return t.ToUInt16(); }
int64_t ToI32(const Tag& t) { return t.ToInt32(); }
int64_t ToU32(const Tag& t) { return t.ToUInt32(); }

}  // namespace

TEST(RecordTag, IntegerConversionsFollowTheTargetRange)
{
    // Example: 2147483648 is one above the int32 maximum of 2147483647, so ToInt32 throws
    // positive_overflow, and value is ignored for that case. The ASCII_CHAR modifier does not
    // block numeric conversion, so 65 stays 65. Float, empty, string and array tags fail with a
    // message that names both types.
    const std::vector<ConversionCase> cases = {
        {"u32 max int32", Tag{uint32_t{2147483647}}, ToI32, Outcome::Value, 2147483647},
        {"u32 above int32", Tag{uint32_t{2147483648u}}, ToI32, Outcome::Positive, 0},
        {"i8 -1 to u8", Tag{int8_t{-1}}, ToU8, Outcome::Negative, 0},
        {"i32 255 to u8", Tag{int32_t{255}}, ToU8, Outcome::Value, 255},
        {"i32 256 to u8", Tag{int32_t{256}}, ToU8, Outcome::Positive, 0},
        {"i32 -1 to u8", Tag{int32_t{-1}}, ToU8, Outcome::Negative, 0},
        {"u16 128 to i8", Tag{uint16_t{128}}, ToI8, Outcome::Positive, 0},
        {"i16 -129 to i8", Tag{int16_t{-129}}, ToI8, Outcome::Negative, 0},
        {"i32 -1 to u32", Tag{int32_t{-1}}, ToU32, Outcome::Negative, 0},
        {"u8 255 to i16", Tag{uint8_t{255}}, ToI16, Outcome::Value, 255},
        {"u16 65535 to u16", Tag{uint16_t{65535}}, ToU16, Outcome::Value, 65535},
        {"u32 max to u32", Tag{uint32_t{4294967295u}}, ToU32, Outcome::Value, 4294967295LL},
        {"i32 min to i32", Tag{std::numeric_limits<int32_t>::min()}, ToI32, Outcome::Value,
         std::numeric_limits<int32_t>::min()},
        {"ascii u8 to i32", Tag{uint8_t{65}, TagModifier::ASCII_CHAR}, ToI32, Outcome::Value, 65},
        {"float to i16", Tag{3.0f}, ToI16, Outcome::NotSupported, 0,
         "conversion not supported: f -> s"},
        {"empty to u32", Tag{}, ToU32, Outcome::NotSupported, 0,
         "conversion not supported: N5boost5blankE -> j"},
        {"string to i8", Tag{std::string{"5"}}, ToI8, Outcome::NotSupported, 0,
         "conversion not supported: " + StringName + " -> a"},
        {"u8 array to u16", Tag{std::vector<uint8_t>{1}}, ToU16, Outcome::NotSupported, 0,
         "conversion not supported: St6vectorIhSaIhEE -> t"},
        {"float array to i32", Tag{std::vector<float>{}}, ToI32, Outcome::NotSupported, 0,
         "conversion not supported: St6vectorIfSaIfEE -> i"},
    };

    for (const auto& c : cases) {
        // Tags any failure with the case label, since every case goes through the same assertions.
        SCOPED_TRACE(c.label);
        switch (c.outcome) {
            case Outcome::Value:
                EXPECT_EQ(c.value, c.convert(c.tag));
                break;
            case Outcome::Positive:
                try {
                    c.convert(c.tag);
                    // ADD_FAILURE is used instead of FAIL, so the remaining cases still run.
                    ADD_FAILURE() << "no exception";
                } catch (const boost::numeric::positive_overflow& e) {
                    EXPECT_STREQ("bad numeric conversion: positive overflow", e.what());
                }
                break;
            case Outcome::Negative:
                try {
                    c.convert(c.tag);
                    ADD_FAILURE() << "no exception";
                } catch (const boost::numeric::negative_overflow& e) {
                    EXPECT_STREQ("bad numeric conversion: negative overflow", e.what());
                }
                break;
            case Outcome::NotSupported:
                try {
                    c.convert(c.tag);
                    ADD_FAILURE() << "no exception";
                } catch (const std::runtime_error& e) {
                    EXPECT_EQ(c.message, e.what());
                }
                break;
        }
    }
}

TEST(RecordTag, TypeIndexFollowsTheAlternative)
{
    // Type follows the held variant alternative, and a string literal is stored as STRING.
    EXPECT_EQ(TagType::EMPTY, Tag{}.Type());
    EXPECT_EQ(TagType::INT8, Tag{int8_t{1}}.Type());
    EXPECT_EQ(TagType::UINT32, Tag{uint32_t{1}}.Type());
    EXPECT_EQ(TagType::FLOAT, Tag{1.0f}.Type());
    EXPECT_EQ(TagType::STRING, Tag{"abc"}.Type());
    EXPECT_EQ(TagType::INT16_ARRAY, Tag{std::vector<int16_t>{}}.Type());
    EXPECT_EQ(TagType::FLOAT_ARRAY, Tag{std::vector<float>{}}.Type());
}

TEST(RecordTag, AssigningABareValueKeepsTheModifier)
{
    Tag tag{uint8_t{65}, TagModifier::ASCII_CHAR};
    // Assigning a bare value replaces only the data and keeps the ASCII_CHAR modifier.
    tag = int32_t{7};
    EXPECT_EQ(TagType::INT32, tag.Type());
    EXPECT_EQ(TagModifier::ASCII_CHAR, tag.Modifier());
    EXPECT_EQ(7, tag.ToInt32());

    Tag other{int32_t{1}};
    tag = other;  // a whole Tag replaces data and modifier
    EXPECT_EQ(TagModifier::NONE, tag.Modifier());
}

TEST(RecordTag, TypedReadOfAnotherAlternativeFails)
{
    const Tag tag{int32_t{4}};
    try {
        // boost::get does no conversion: asking for float while int32 is held throws bad_get.
        boost::get<float>(tag.Data());
        FAIL() << "no exception";
    } catch (const boost::bad_get& e) {
        EXPECT_STREQ("boost::bad_get: failed value get using boost::get", e.what());
    }
}

TEST(RecordTag, CollectionLookupInsertsAndIteratesInByteOrder)
{
    TagCollection tags;
    // operator[] inserts a missing name with an empty tag, so a single lookup makes the size 1.
    EXPECT_TRUE(tags["np"].IsNull());
    EXPECT_EQ(1u, tags.size());

    TagCollection ordered;
    ordered["zm"] = Tag{int32_t{1}};
    ordered["RG"] = Tag{"x"};
    ordered["ib"] = Tag{int32_t{2}};
    std::vector<std::string> names;
    // Iteration follows the byte order of the names, and upper-case letters sort before lower-case
    // ones, so "RG" comes first.
    for (const auto& entry : ordered)
        names.push_back(entry.first);
    EXPECT_EQ((std::vector<std::string>{"RG", "ib", "zm"}), names);
}
