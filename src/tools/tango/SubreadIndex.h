#ifndef TAVRIN3_TANGO_SUBREADINDEX_H
#define TAVRIN3_TANGO_SUBREADINDEX_H

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dataset/DataSet.h"
#include "index/ZqiRawData.h"
#include "io/BamFile.h"
#include "record/BamRecord.h"

namespace Zorvik {
namespace Tango {

/// One molecule a cluster names: its movie and hole number.
struct ZmwMember
{
    std::string MovieName;
    int32_t HoleNumber = 0;
};

/// The subread BAM files of a polish run with their .zqi indexes, each
/// loaded once and then shared, read-only, by every cluster task.
///
/// Fetch gives exactly the records that a filter query with the union of
/// (movie name EQUAL and hole number EQUAL) per molecule would give over each
/// file, but it looks the molecules' rows up by hole number instead of
/// testing every row of the index for every cluster.
class SubreadIndex
{
public:
    /// Loads the index of every BAM file of the dataset, in dataset order.
    /// Every file must have its .zqi index; loader errors propagate, and an
    /// index that is not its file's own (BAM::CheckZqiMatchesBam) throws
    /// BAM::ZqiMismatchError.
    explicit SubreadIndex(const BAM::DataSet& subreads);

    /// The subreads of the molecules, file after file in dataset order and
    /// within a file in file order. Safe to call from several threads.
    /// Throws ClusterInputError for a subread whose tag "sn" is missing or
    /// does not hold the four channels' ratios.
    std::vector<std::shared_ptr<BAM::BamRecord>> Fetch(
        const std::vector<ZmwMember>& members) const;

private:
    struct IndexedFile
    {
        BAM::BamFile Bam;
        std::shared_ptr<const BAM::ZqiRawData> Index;
        /// (hole number, row) of every row, sorted.
        std::vector<std::pair<int32_t, uint32_t>> RowsByHole;
    };

    std::vector<uint64_t> AcceptedRows(const IndexedFile& file,
                                       const std::vector<ZmwMember>& members) const;

    std::vector<IndexedFile> files_;
};

}  // namespace Tango
}  // namespace Zorvik

#endif  // TAVRIN3_TANGO_SUBREADINDEX_H
