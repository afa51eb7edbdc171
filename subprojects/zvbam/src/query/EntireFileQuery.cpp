/*
 * Reads every record of a dataset's BAM files, one file after another. The constructor opens one
 * BamReader per file, moving each BamFile into it. GetNext drains the front reader, then destroys
 * it and moves to the next, so an empty file is simply skipped. It returns false only once no
 * reader remains.
 */
#include "query/EntireFileQuery.h"

#include <deque>

#include "dataset/DataSet.h"
#include "io/BamReader.h"

namespace Zorvik {
namespace BAM {
namespace internal {

class EntireFileQueryPrivate
{
public:
    std::deque<std::unique_ptr<BamReader>> readers;
};

}  // namespace internal

EntireFileQuery::EntireFileQuery(const DataSet& dataset)
    : d_{std::make_unique<internal::EntireFileQueryPrivate>()}
{
    for (BamFile& file : dataset.BamFiles())
        d_->readers.push_back(std::make_unique<BamReader>(std::move(file)));
}

EntireFileQuery::~EntireFileQuery() = default;

bool EntireFileQuery::GetNext(BamRecord& record)
{
    while (!d_->readers.empty()) {
        if (d_->readers.front()->GetNext(record)) return true;
        d_->readers.pop_front();  // closes the exhausted file at once
    }
    return false;
}

}  // namespace BAM
}  // namespace Zorvik
