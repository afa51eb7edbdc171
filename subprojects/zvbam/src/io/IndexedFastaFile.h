#ifndef ZVBAM_IO_INDEXEDFASTAFILE_H
#define ZVBAM_IO_INDEXEDFASTAFILE_H

#include <cstdint>
#include <string>
#include <vector>

#include <htslib/faidx.h>

#include "record/Orientation.h"

namespace Zorvik {
namespace BAM {

class BamRecord;

/// A half-open range [Start, End) of 0-based positions on the named
/// reference sequence.
struct ReferenceInterval
{
    std::string Name;
    int32_t Start = 0;
    int32_t End = 0;
};

/// Random access to a FASTA file through its .fai index (built by htslib
/// next to the file when missing).
class IndexedFastaFile
{
public:
    explicit IndexedFastaFile(const std::string& filename);
    IndexedFastaFile(const IndexedFastaFile& other);
    IndexedFastaFile& operator=(const IndexedFastaFile& other);
    ~IndexedFastaFile();

    bool Open(std::string filename);
    void Close();

    int NumSequences() const;
    std::string SequenceName(int index) const;
    std::vector<std::string> SequenceNames() const;
    bool HasSequence(const std::string& name) const;
    int SequenceLength(const std::string& name) const;

    /// Bases of [begin, end) (0-based), white space removed.
    std::string Subsequence(const std::string& name, int32_t begin, int32_t end) const;
    /// The same for a reference interval.
    std::string Subsequence(const ReferenceInterval& interval) const;
    /// Bases of an htslib region text ("name" or "name:begin-end").
    std::string Subsequence(const std::string& region) const;

    /// The reference bases under a mapped record, optionally with gaps for
    /// insertions and soft clips, in native or genomic orientation.
    std::string SubsequenceForRecord(const BamRecord& record, Orientation orientation,
                                     bool gapped, bool exciseSoftClips) const;

private:
    const faidx_t* Handle() const;

    std::string filename_;
    faidx_t* handle_ = nullptr;
};

}  // namespace BAM
}  // namespace Zorvik

#endif
