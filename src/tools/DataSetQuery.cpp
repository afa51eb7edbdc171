/*
 * Picks how a dataset's records are read: when the filter built from the dataset is empty, every
 * record of every file is read; otherwise a query driven by that filter reads them.
 */
#include "DataSetQuery.h"

#include "index/ZqiFilter.h"
#include "index/ZqiFilterQuery.h"
#include "query/EntireFileQuery.h"

namespace Zorvik {
namespace Utility {

std::unique_ptr<BAM::internal::QueryBase<BAM::BamRecord>> DataSetQuery(
    const BAM::DataSet& dataset)
{
    const BAM::ZqiFilter filter = BAM::ZqiFilter::FromDataSet(dataset);
    if (filter.IsEmpty()) return std::make_unique<BAM::EntireFileQuery>(dataset);
    return std::make_unique<BAM::ZqiFilterQuery>(filter, dataset);
}

}  // namespace Utility
}  // namespace Zorvik
