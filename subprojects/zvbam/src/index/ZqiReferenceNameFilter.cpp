/*
 * Filters rows by reference name, which the index does not store. On the first row tested, the
 * names are looked up in the BAM file's header and replaced by a filter on reference ids, which
 * then answers every later row.
 */
#include <stdexcept>

#include "index/ZqiFilterTypes.h"
#include "index/ZqiNameFilters.h"
#include "io/BamFile.h"

namespace Zorvik {
namespace BAM {

ZqiReferenceNameFilter::ZqiReferenceNameFilter(std::string name, const Compare::Type kind)
    : name_{std::move(name)}, kind_{kind}
{
    if (kind != Compare::EQUAL && kind != Compare::NOT_EQUAL) {
        throw std::runtime_error{"Compare type: " + Compare::TypeToName(kind) +
                                 " not supported for ZqiReferenceNameFilter (use one of "
                                 "Compare::EQUAL or Compare::NOT_EQUAL)."};
    }
}

ZqiReferenceNameFilter::ZqiReferenceNameFilter(std::vector<std::string> names,
                                               const Compare::Type kind)
    : names_{std::move(names)}, kind_{kind}
{}

bool ZqiReferenceNameFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    // Ids come from the BAM header of the index being filtered, so they can only be resolved once
    // an index is at hand.
    if (!resolved_) ResolveNames(index);
    return resolvedFilter_.Accepts(index, row);
}

void ZqiReferenceNameFilter::ResolveNames(const ZqiRawData& index) const
{
    const std::string& indexName = index.Filename();
    // The BAM name is the index name less its last four characters, so 'a.bam.zqi' gives 'a.bam';
    // a name shorter than four characters is used as is.
    const std::string bamName =
        indexName.size() < 4 ? indexName : indexName.substr(0, indexName.size() - 4);
    // Opening validates the file and reads its header, and throws if either step fails.
    const BamFile bamFile{bamName};

    ZqiFilter resolved;
    if (names_) {
        std::vector<int32_t> ids;
        ids.reserve(names_->size());
        for (const auto& name : *names_) ids.push_back(bamFile.ReferenceIndex(name));
        resolved = ZqiFilter{ZqiReferenceIdFilter{ids, kind_}};
    } else {
        resolved = ZqiFilter{ZqiReferenceIdFilter{bamFile.ReferenceIndex(name_), kind_}};
    }
    resolvedFilter_ = std::move(resolved);
    resolved_ = true;
}

}  // namespace BAM
}  // namespace Zorvik
