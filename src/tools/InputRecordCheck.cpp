/*
 * Checks an input record's tags before any tool uses them, throwing std::runtime_error whose text
 * names the record, the quoted input path and the problem. A RecordCheck holds references to the
 * record and input name for one CheckInputRecord call. Each of its checks returns quietly when its
 * tag is absent, so only ReadGroup can demand a tag. The checks run in a fixed order and the first
 * failure throws, so later tags go unexamined.
 */
#include "InputRecordCheck.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include <boost/variant/static_visitor.hpp>

#include "record/Tag.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace Utility {

namespace {

// Any type not listed falls to the default and reads as an array in the message.
std::string TypeDescription(BAM::TagType type)
{
    switch (type) {
        case BAM::TagType::EMPTY:
            return "no value";
        case BAM::TagType::INT8:
        case BAM::TagType::UINT8:
        case BAM::TagType::INT16:
        case BAM::TagType::UINT16:
        case BAM::TagType::INT32:
        case BAM::TagType::UINT32:
            return "an integer";
        case BAM::TagType::FLOAT:
            return "a floating-point number";
        case BAM::TagType::STRING:
            return "text";
        default:
            return "an array";
    }
}

// The integer value of an integer tag, widened so that every tag fits.
struct WideInteger : public boost::static_visitor<int64_t>
{
    // The visitor is instantiated for every alternative of the tag's data, so non-integral ones
    // must still compile and yield 0; Integer visits only after IsIntegral accepted the tag.
    template <typename T>
    int64_t operator()(const T& value) const
    {
        if constexpr (std::is_integral_v<T>)
            return static_cast<int64_t>(value);
        else
            return 0;
    }
};

class RecordCheck
{
public:
    RecordCheck(const BAM::BamRecord& record, const std::string& input)
        : record_{record}, input_{input}
    {}

    [[noreturn]] void Fail(const std::string& problem) const
    {
        throw std::runtime_error{"Input record " + Utility::BoundedText(record_.FullName()) +
                                 " in " + Utility::QuotedPath(input_) + ": " + problem};
    }

    void Integer(const char* name, const char* meaning, int64_t low, int64_t high) const
    {
        if (!record_.Impl().HasTag(name)) return;
        const BAM::Tag tag = record_.Impl().TagValue(name);
        if (!tag.IsIntegral())
            Fail(std::string{"tag "} + name + " (" + meaning + ") must be an integer, but holds " +
                 TypeDescription(tag.Type()));
        // Widening keeps unsigned 32-bit values exact: 4,000,000,000 stays positive and exceeds
        // Int32Max instead of wrapping negative.
        const int64_t value = boost::apply_visitor(WideInteger{}, tag.Data());
        if (value < low || value > high)
            Fail(std::string{"tag "} + name + " (" + meaning + ") holds " + std::to_string(value) +
                 ", outside " + std::to_string(low) + " to " + std::to_string(high));
    }

    void Type(const char* name, const char* meaning, BAM::TagType expected,
              const char* expectation) const
    {
        if (!record_.Impl().HasTag(name)) return;
        const BAM::TagType type = record_.Impl().TagValue(name).Type();
        if (type != expected)
            Fail(std::string{"tag "} + name + " (" + meaning + ") must be " + expectation +
                 ", but holds " + TypeDescription(type));
    }

    void Barcodes() const
    {
        if (!record_.Impl().HasTag("bc")) return;
        const BAM::Tag tag = record_.Impl().TagValue("bc");
        // The short-circuit reaches boost::get only when the type is UINT16_ARRAY, so the get
        // cannot meet another alternative.
        if (tag.Type() != BAM::TagType::UINT16_ARRAY ||
            boost::get<std::vector<uint16_t>>(tag.Data()).size() != 2)
            Fail("tag bc (barcodes) must be an array of two unsigned 16-bit integers");
    }

    void ReadGroup(bool required) const
    {
        if (!record_.Impl().HasTag("RG")) {
            if (required) Fail("the record has no read group (tag RG)");
            return;
        }
        // Checked first, so a non-text RG is reported by its type before ReadGroupId reads its
        // value.
        Type("RG", "read group", BAM::TagType::STRING, "text");
        const std::string id = record_.ReadGroupId();
        if (!record_.Header().HasReadGroup(id))
            Fail("its read group " + Utility::BoundedText(id) +
                 " (tag RG) is not in the header of its BAM file");
    }

private:
    // References only: a RecordCheck must not outlive the record and input name it was built from.
    const BAM::BamRecord& record_;
    const std::string& input_;
};

}  // namespace

void CheckInputRecord(const BAM::BamRecord& record, const std::string& input,
                      bool requireReadGroup)
{
    // Held as int64_t, so widened tag values compare against the 32-bit limits without conversion.
    constexpr int64_t Int32Min = std::numeric_limits<int32_t>::min();
    constexpr int64_t Int32Max = std::numeric_limits<int32_t>::max();
    const RecordCheck check{record, input};
    check.ReadGroup(requireReadGroup);
    check.Integer("zm", "hole number", Int32Min, Int32Max);
    check.Type("rq", "read accuracy", BAM::TagType::FLOAT, "a floating-point number");
    check.Integer("np", "number of passes", Int32Min, Int32Max);
    check.Barcodes();
    // For bq and cx, a value of 256 or -1 is refused.
    check.Integer("bq", "barcode quality", 0, 255);
    check.Integer("cx", "local context", 0, 255);
    check.Integer("qs", "query start", Int32Min, Int32Max);
    check.Integer("qe", "query end", Int32Min, Int32Max);
}

}  // namespace Utility
}  // namespace Zorvik
