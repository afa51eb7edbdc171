#ifndef ZVBAM_IO_FASTAREADER_H
#define ZVBAM_IO_FASTAREADER_H

#include <memory>
#include <string>
#include <vector>

#include "io/FastaSequence.h"

namespace Zorvik {
namespace BAM {

namespace internal {
class FastaReaderPrivate;
}

/// Reads a FASTA file from the start, one sequence at a time. Blank lines
/// before the first header are skipped; any other text before it is an
/// error (std::runtime_error), so no sequence is silently lost.
class FastaReader
{
public:
    static std::vector<FastaSequence> ReadAll(const std::string& filename);

    explicit FastaReader(const std::string& filename);
    ~FastaReader();

    FastaReader(const FastaReader&) = delete;
    FastaReader& operator=(const FastaReader&) = delete;

    /// The next sequence into `record`; false (record untouched) at the end.
    bool GetNext(FastaSequence& record);

private:
    std::unique_ptr<internal::FastaReaderPrivate> d_;
};

}  // namespace BAM
}  // namespace Zorvik

#endif
