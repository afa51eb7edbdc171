/*
 * Yields every sequence of a dataset's FASTA files, one file after another in the order FastaFiles
 * lists them. The constructor builds one FastaReader per file name. GetNext reads from the front
 * reader and drops that reader as soon as it yields nothing, so an empty file is skipped. False
 * comes only after the last file.
 */
#include "query/FastaSequenceQuery.h"

#include <deque>

#include "dataset/DataSet.h"
#include "io/FastaReader.h"

namespace Zorvik {
namespace BAM {
namespace internal {

class FastaSequenceQueryPrivate
{
public:
    std::deque<std::unique_ptr<FastaReader>> readers;
};

}  // namespace internal

FastaSequenceQuery::FastaSequenceQuery(const DataSet& dataset)
    : d_{std::make_unique<internal::FastaSequenceQueryPrivate>()}
{
    for (const std::string& filename : dataset.FastaFiles())
        d_->readers.push_back(std::make_unique<FastaReader>(filename));
}

FastaSequenceQuery::~FastaSequenceQuery() = default;

bool FastaSequenceQuery::GetNext(FastaSequence& sequence)
{
    while (!d_->readers.empty()) {
        if (d_->readers.front()->GetNext(sequence)) return true;
        d_->readers.pop_front();  // closes the exhausted file at once
    }
    return false;
}

}  // namespace BAM
}  // namespace Zorvik
