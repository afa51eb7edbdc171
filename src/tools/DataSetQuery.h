#ifndef TAVRIN3_DATASETQUERY_H
#define TAVRIN3_DATASETQUERY_H

#include <memory>

#include "dataset/DataSet.h"
#include "query/QueryBase.h"
#include "record/BamRecord.h"

namespace Zorvik {
namespace Utility {

/// The records a dataset selects: through its files' indexes when the
/// dataset carries filters, else every record of every file.
std::unique_ptr<BAM::internal::QueryBase<BAM::BamRecord>> DataSetQuery(
    const BAM::DataSet& dataset);

}  // namespace Utility
}  // namespace Zorvik

#endif  // TAVRIN3_DATASETQUERY_H
