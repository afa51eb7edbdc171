#pragma once

#include <memory>

#include "query/QueryBase.h"
#include "record/BamRecord.h"

namespace Zorvik {
namespace BAM {

class DataSet;

namespace internal {
class EntireFileQueryPrivate;
}

// All records of all BAM files of a dataset, file after file, each file in
// its own order. Every file is opened by the constructor.
class EntireFileQuery : public internal::QueryBase<BamRecord>
{
public:
    explicit EntireFileQuery(const DataSet& dataset);
    ~EntireFileQuery() override;

    bool GetNext(BamRecord& record) override;

private:
    std::unique_ptr<internal::EntireFileQueryPrivate> d_;
};

}  // namespace BAM
}  // namespace Zorvik
