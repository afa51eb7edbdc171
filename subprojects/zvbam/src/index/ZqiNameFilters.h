#ifndef ZVBAM_INDEX_ZQINAMEFILTERS_H
#define ZVBAM_INDEX_ZQINAMEFILTERS_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "index/Compare.h"
#include "index/ZqiFilter.h"
#include "index/ZqiRawData.h"

namespace Zorvik {
namespace BAM {

// Selects mapped records by reference name. The index stores reference ids,
// so the names are resolved against the BAM file's header (the index file
// name without ".zqi") on the first row test.
class ZqiReferenceNameFilter
{
public:
    ZqiReferenceNameFilter(std::string name, Compare::Type kind);
    ZqiReferenceNameFilter(std::vector<std::string> names, Compare::Type kind);

    // Resolves the names on its first call (one filter object is evaluated by
    // one thread at a time).
    bool Accepts(const ZqiRawData& index, uint64_t row) const;

private:
    void ResolveNames(const ZqiRawData& index) const;

    mutable bool resolved_ = false;
    mutable ZqiFilter resolvedFilter_;
    std::string name_;
    std::optional<std::vector<std::string>> names_;
    Compare::Type kind_;
};

struct ZqiQueryNameFilterPrivate;

// Selects records by read name, parsed when built into read-group numbers,
// hole number and query range. Names without a query range (CCS and
// transcript reads) select every row of their read group and hole number.
class ZqiQueryNameFilter
{
public:
    ZqiQueryNameFilter(const std::string& queryName, Compare::Type kind);
    ZqiQueryNameFilter(const std::vector<std::string>& queryNames, Compare::Type kind);

    ZqiQueryNameFilter(const ZqiQueryNameFilter& other);
    ZqiQueryNameFilter(ZqiQueryNameFilter&&) noexcept;
    ZqiQueryNameFilter& operator=(const ZqiQueryNameFilter& other);
    ZqiQueryNameFilter& operator=(ZqiQueryNameFilter&&) noexcept;
    ~ZqiQueryNameFilter();

    bool Accepts(const ZqiRawData& index, uint64_t row) const;

private:
    std::unique_ptr<ZqiQueryNameFilterPrivate> d_;
};

}  // namespace BAM
}  // namespace Zorvik

#endif
