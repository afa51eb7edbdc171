/*
 * Filters index rows by read name. Each name is parsed once, when the filter is built, into
 * read-group numbers, a hole number and a query range. These are stored in a map from read-group
 * number to a table of hole numbers and their ranges. Accepts then only looks up a row's read
 * group, hole number and range in that map. Names of ordinary reads expand to one read-group
 * number per listed read type, and all of these share one hole table.
 */
#include "index/ZqiNameFilters.h"

#include <memory>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "header/ReadGroupId.h"
#include "index/ZqiReadGroupFilters.h"
#include "index/ZqiStringUtils.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace BAM {

namespace {

using QueryRange = std::pair<int32_t, int32_t>;

// CCS and transcript names carry no query range; they are stored with this
// range and match every row of their read group and hole number.
constexpr QueryRange NoQueryRange{-1, -1};

using HoleNumberTable = std::unordered_map<int32_t, std::set<QueryRange>>;

// readGroupNumbers holds one number for transcript and CCS names and six for the others; its first
// entry is the key AddName looks up.
struct ParsedName
{
    std::vector<int32_t> readGroupNumbers;
    int32_t holeNumber;
    QueryRange range;
};

[[noreturn]] void ThrowInvalidForType(const std::string& name, const std::string& readType)
{
    throw std::runtime_error{"ZqiQueryNameFilter error: requested QNAME (" +
                             Utility::BoundedText(name) + ") is not valid for Zorvik " + readType +
                             " reads. See spec for details."};
}

[[noreturn]] void ThrowInvalidName(const std::string& name)
{
    throw std::runtime_error{"ZqiQueryNameFilter error: requested QNAME (" +
                             Utility::BoundedText(name) +
                             ") is not a valid Zorvik BAM QNAME. See spec for details"};
}

int32_t NumberFor(const std::string& movieName, const std::string& readType)
{
    return internal::ReadGroupIdToNumber(ComputeReadGroupId(movieName, readType));
}

// Splits on '/'. "transcript/<hole>" must have two parts, a name containing "/ccs" must have
// three, and any other name must have three with a last part "<start>_<end>". For example,
// "m1/42/10_20" gives hole 42 and range (10, 20). std::stoi throws std::invalid_argument or
// std::out_of_range on a part that is not a number.
ParsedName ParseName(const std::string& name)
{
    const auto parts = internal::SplitOnDelimiter(name, '/');
    ParsedName parsed;
    if (name.compare(0, 11, "transcript/") == 0) {
        if (parts.size() != 2) ThrowInvalidForType(name, "transcript");
        parsed.readGroupNumbers = {NumberFor(parts[0], "TRANSCRIPT")};
        parsed.holeNumber = std::stoi(parts[1]);
        parsed.range = NoQueryRange;
    } else if (name.find("/ccs") != std::string::npos) {
        if (parts.size() != 3) ThrowInvalidForType(name, "CCS");
        parsed.readGroupNumbers = {NumberFor(parts[0], "CCS")};
        parsed.holeNumber = std::stoi(parts[1]);
        parsed.range = NoQueryRange;
    } else {
        if (parts.size() != 3) ThrowInvalidName(name);
        for (const char* readType : {"POLYMERASE", "HQREGION", "SUBREAD", "SCRAP", "UNKNOWN",
                                     "ZMW"}) {
            parsed.readGroupNumbers.push_back(NumberFor(parts[0], readType));
        }
        parsed.holeNumber = std::stoi(parts[1]);
        const auto range = internal::SplitOnDelimiter(parts[2], '_');
        if (range.size() != 2) ThrowInvalidName(name);
        parsed.range = {std::stoi(range[0]), std::stoi(range[1])};
    }
    return parsed;
}

}  // namespace

struct ZqiQueryNameFilterPrivate
{
    ZqiQueryNameFilterPrivate(const std::vector<std::string>& names, const Compare::Type k)
        : kind{k}
    {
        for (const auto& name : names) AddName(ParseName(name));
    }

    // Tables are found by the first read-group number only. The first name from a movie creates a
    // table and registers it under all its numbers, and later names from that movie reuse it. So
    // "m1/42/10_20" followed by "m1/43/0_5" leaves one table, with holes 42 and 43, reachable from
    // all six numbers.
    void AddName(const ParsedName& parsed)
    {
        std::shared_ptr<HoleNumberTable> table;
        const auto found = nameTable.find(parsed.readGroupNumbers.front());
        if (found != nameTable.end()) {
            table = found->second;
        } else {
            table = std::make_shared<HoleNumberTable>();
            for (const int32_t number : parsed.readGroupNumbers) nameTable.emplace(number, table);
        }
        (*table)[parsed.holeNumber].insert(parsed.range);
    }

    // A row is listed when its read group and hole number are in the table and either its exact
    // (qStart, qEnd) pair was named or the hole was named without a range. For example, a row with
    // range (10, 20) matches a name ending in 10_20 but not one ending in 10_21.
    bool IsListed(const ZqiRawData& index, const uint64_t row) const
    {
        const auto& basic = index.BasicData();
        const int32_t rgId = basic.rgId.at(row);
        const int32_t holeNumber = basic.holeNumber.at(row);
        const QueryRange range{basic.qStart.at(row), basic.qEnd.at(row)};

        const auto readGroup = nameTable.find(rgId);
        if (readGroup == nameTable.end()) return false;
        const auto hole = readGroup->second->find(holeNumber);
        if (hole == readGroup->second->end()) return false;
        return hole->second.count(range) > 0 || hole->second.count(NoQueryRange) > 0;
    }

    std::unordered_map<int32_t, std::shared_ptr<HoleNumberTable>> nameTable;
    Compare::Type kind;
};

ZqiQueryNameFilter::ZqiQueryNameFilter(const std::string& queryName, const Compare::Type kind)
    : d_{std::make_unique<ZqiQueryNameFilterPrivate>(std::vector<std::string>{queryName}, kind)}
{}

ZqiQueryNameFilter::ZqiQueryNameFilter(const std::vector<std::string>& queryNames,
                                       const Compare::Type kind)
    : d_{std::make_unique<ZqiQueryNameFilterPrivate>(queryNames, kind)}
{}

// Copies the private part; the map's shared_ptr values are copied, so both filters point to the
// same hole tables.
ZqiQueryNameFilter::ZqiQueryNameFilter(const ZqiQueryNameFilter& other)
    : d_{std::make_unique<ZqiQueryNameFilterPrivate>(*other.d_)}
{}

ZqiQueryNameFilter::ZqiQueryNameFilter(ZqiQueryNameFilter&&) noexcept = default;

ZqiQueryNameFilter& ZqiQueryNameFilter::operator=(const ZqiQueryNameFilter& other)
{
    if (this != &other) d_ = std::make_unique<ZqiQueryNameFilterPrivate>(*other.d_);
    return *this;
}

ZqiQueryNameFilter& ZqiQueryNameFilter::operator=(ZqiQueryNameFilter&&) noexcept = default;

ZqiQueryNameFilter::~ZqiQueryNameFilter() = default;

bool ZqiQueryNameFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    // Only EQUAL and NOT_EQUAL are handled; any other kind is accepted at construction and then
    // throws here on every row test.
    switch (d_->kind) {
        case Compare::EQUAL:
            return d_->IsListed(index, row);
        case Compare::NOT_EQUAL:
            return !d_->IsListed(index, row);
        default:
            throw std::runtime_error{"unsupported compare type on query name filter"};
    }
}

}  // namespace BAM
}  // namespace Zorvik
