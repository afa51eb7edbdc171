#ifndef ZVBAM_INDEX_ZQIREADGROUPFILTERS_H
#define ZVBAM_INDEX_ZQIREADGROUPFILTERS_H

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "index/Compare.h"
#include "index/ZqiFilter.h"
#include "index/ZqiRawData.h"

namespace Zorvik {
namespace BAM {

class ReadGroupEntry;

namespace internal {

// The rgId column's number for a read-group id: the text before any '/' read
// as hexadecimal (std::stoul rules), low 32 bits as int32.
int32_t ReadGroupIdToNumber(const std::string& readGroupId);

}  // namespace internal

// Accepts the rows whose read-group number is listed; a number given with
// barcode pairs accepts only rows carrying one of those pairs.
class ZqiReadGroupFilter
{
public:
    using BarcodePair = std::pair<int16_t, int16_t>;

    ZqiReadGroupFilter(int32_t readGroupNumber, Compare::Type kind);
    ZqiReadGroupFilter(const std::vector<int32_t>& readGroupNumbers, Compare::Type kind);
    ZqiReadGroupFilter(const std::string& readGroupId, Compare::Type kind);
    ZqiReadGroupFilter(const std::vector<std::string>& readGroupIds, Compare::Type kind);
    ZqiReadGroupFilter(const ReadGroupEntry& readGroup, Compare::Type kind);
    ZqiReadGroupFilter(const std::vector<ReadGroupEntry>& readGroups, Compare::Type kind);

    bool Accepts(const ZqiRawData& index, uint64_t row) const;

private:
    void AddEntries(const std::vector<ReadGroupEntry>& readGroups);
    void AddNumber(int32_t number);

    std::unordered_map<int32_t, std::optional<std::vector<BarcodePair>>> readGroups_;
    Compare::Type kind_;
};

// Accepts the rows of one or more movies, through the read-group ids the id
// scheme gives each movie for its read types.
class ZqiMovieNameFilter
{
public:
    ZqiMovieNameFilter(const std::string& movieName, Compare::Type kind);
    ZqiMovieNameFilter(const std::vector<std::string>& movieNames, Compare::Type kind);

    bool Accepts(const ZqiRawData& index, uint64_t row) const;

private:
    ZqiFilter composite_;
    Compare::Type kind_;
};

}  // namespace BAM
}  // namespace Zorvik

#endif
