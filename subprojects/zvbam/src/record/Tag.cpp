/*
 * Implements Tag, which holds one TagVariant plus a modifier, along with its checked integer
 * conversions. Type() is the variant's which() index cast to TagType, and TypeNames is indexed by
 * the same number. This means the order of the variant's alternatives, the TagType values and the
 * name table must all match. Each ToXxx call visits the variant with IntegerConverter, which
 * range-checks integer values and throws for every other kind of value.
 */
#include "record/Tag.h"

#include <stdexcept>
#include <type_traits>

#include <boost/numeric/conversion/cast.hpp>

namespace Zorvik {
namespace BAM {
namespace {

// Names as the run-time type information of the value types spells them; a
// fixed table keeps the messages stable across compilers.
constexpr const char* TypeNames[] = {
    "N5boost5blankE",
    "a",
    "h",
    "s",
    "t",
    "i",
    "j",
    "f",
    "NSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE",
    "St6vectorIaSaIaEE",
    "St6vectorIhSaIhEE",
    "St6vectorIsSaIsEE",
    "St6vectorItSaItEE",
    "St6vectorIiSaIiEE",
    "St6vectorIjSaIjEE",
    "St6vectorIfSaIfEE",
};

// Returns the stored value as Target; target_ is used only to name the requested type in the error
// message.
template <typename Target>
struct IntegerConverter : public boost::static_visitor<Target>
{
    explicit IntegerConverter(TagType target) : target_{target} {}

    template <typename Source>
    Target operator()(const Source& value) const
    {
        // if constexpr keeps numeric_cast from being instantiated for the float, string, vector
        // and blank alternatives, which all take the throwing branch. For example, an int32_t
        // holding 300 read with ToUInt8 throws boost::numeric::positive_overflow, and -1 throws
        // negative_overflow.
        if constexpr (std::is_integral_v<Source>) {
            // numeric_cast compares by value and raises the negative/positive
            // overflow errors when the value lies outside the target's range.
            return boost::numeric_cast<Target>(value);
        } else {
            (void)value;
            // Wrapping a default Source in a TagVariant gives the which() index of the held
            // alternative, so the message names the source type without looking at the value.
            throw std::runtime_error{
                std::string{"conversion not supported: "} +
                TypeNames[TagVariant{Source{}}.which()] + " -> " +
                TypeNames[static_cast<int>(target_)]};
        }
    }

    TagType target_;
};

template <typename Target>
Target ConvertTo(const TagVariant& data, TagType target)
{
    return boost::apply_visitor(IntegerConverter<Target>{target}, data);
}

}  // namespace

const char* TagTypeName(TagType type)
{
    const auto index = static_cast<int>(type);
    // Any value outside the 16 table entries gives "?" rather than reading past TypeNames.
    if (index < 0 || index > 15) return "?";
    return TypeNames[index];
}

// Expands to the plain constructor, the constructor with a modifier, and the assignment operator
// for one value type. Assignment replaces only the value and keeps the current modifier.
#define ZVBAM_TAG_VALUE_MEMBERS(T)                                                  \
    Tag::Tag(T value) : data_{std::move(value)} {}                                   \
    Tag::Tag(T value, TagModifier mod) : data_{std::move(value)}, modifier_{mod} {} \
    Tag& Tag::operator=(T value)                                                    \
    {                                                                               \
        data_ = std::move(value);                                                   \
        return *this;                                                               \
    }

ZVBAM_TAG_VALUE_MEMBERS(int8_t)
ZVBAM_TAG_VALUE_MEMBERS(uint8_t)
ZVBAM_TAG_VALUE_MEMBERS(int16_t)
ZVBAM_TAG_VALUE_MEMBERS(uint16_t)
ZVBAM_TAG_VALUE_MEMBERS(int32_t)
ZVBAM_TAG_VALUE_MEMBERS(uint32_t)
ZVBAM_TAG_VALUE_MEMBERS(float)
ZVBAM_TAG_VALUE_MEMBERS(std::string)
ZVBAM_TAG_VALUE_MEMBERS(std::vector<int8_t>)
ZVBAM_TAG_VALUE_MEMBERS(std::vector<uint8_t>)
ZVBAM_TAG_VALUE_MEMBERS(std::vector<int16_t>)
ZVBAM_TAG_VALUE_MEMBERS(std::vector<uint16_t>)
ZVBAM_TAG_VALUE_MEMBERS(std::vector<int32_t>)
ZVBAM_TAG_VALUE_MEMBERS(std::vector<uint32_t>)
ZVBAM_TAG_VALUE_MEMBERS(std::vector<float>)

#undef ZVBAM_TAG_VALUE_MEMBERS

Tag::Tag(const char* value) : data_{std::string{value ? value : ""}} {}

// This depends on the TagType values following the variant's alternative order.
TagType Tag::Type() const { return static_cast<TagType>(data_.which()); }

TagModifier Tag::Modifier() const { return modifier_; }

Tag& Tag::Modifier(TagModifier mod)
{
    modifier_ = mod;
    return *this;
}

const TagVariant& Tag::Data() const { return data_; }

bool Tag::IsNull() const { return Type() == TagType::EMPTY; }

bool Tag::IsIntegral() const
{
    const auto t = Type();
    return t >= TagType::INT8 && t <= TagType::UINT32;
}

// Each conversion throws std::runtime_error for a non-integer tag, including an empty one, and
// throws a boost numeric overflow error when the value does not fit the target type.
int8_t Tag::ToInt8() const { return ConvertTo<int8_t>(data_, TagType::INT8); }
uint8_t Tag::ToUInt8() const { return ConvertTo<uint8_t>(data_, TagType::UINT8); }
int16_t Tag::ToInt16() const { return ConvertTo<int16_t>(data_, TagType::INT16); }
uint16_t Tag::ToUInt16() const { return ConvertTo<uint16_t>(data_, TagType::UINT16); }
int32_t Tag::ToInt32() const { return ConvertTo<int32_t>(data_, TagType::INT32); }
uint32_t Tag::ToUInt32() const { return ConvertTo<uint32_t>(data_, TagType::UINT32); }
int64_t Tag::ToInt64() const { return ConvertTo<int64_t>(data_, TagType::INT32); }

}  // namespace BAM
}  // namespace Zorvik
