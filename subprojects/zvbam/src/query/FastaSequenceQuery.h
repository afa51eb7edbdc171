#pragma once

#include <memory>

#include "io/FastaSequence.h"
#include "query/QueryBase.h"

namespace Zorvik {
namespace BAM {

class DataSet;

namespace internal {
class FastaSequenceQueryPrivate;
}

// All sequences of all FASTA files of a dataset, file after file.
class FastaSequenceQuery : public internal::QueryBase<FastaSequence>
{
public:
    explicit FastaSequenceQuery(const DataSet& dataset);
    ~FastaSequenceQuery() override;

    bool GetNext(FastaSequence& sequence) override;

private:
    std::unique_ptr<internal::FastaSequenceQueryPrivate> d_;
};

}  // namespace BAM
}  // namespace Zorvik
