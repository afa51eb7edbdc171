#ifndef ZVBAM_IO_BAMREADER_H
#define ZVBAM_IO_BAMREADER_H

#include <cstdint>
#include <memory>
#include <string>

#include <htslib/bgzf.h>
#include <htslib/sam.h>

#include "header/BamHeader.h"
#include "io/BamFile.h"

namespace Zorvik {
namespace BAM {

class BamRecord;

namespace internal {
class BamReaderPrivate;

/// The message for a record that htslib could not read: bam_read1's status
/// (below -1) in words, and the file.
std::string CorruptedBamMessage(int readStatus, const std::string& filename);
}  // namespace internal

/// Streams the records of one BAM file in file order. Each reader opens its
/// own handle, so several readers of one file are independent.
class BamReader
{
public:
    explicit BamReader(BamFile file);
    explicit BamReader(const std::string& filename);
    virtual ~BamReader();

    BamReader(const BamReader&) = delete;
    BamReader& operator=(const BamReader&) = delete;

    /// Fills `record` with the next record and this file's header; false at
    /// the regular end of the file. std::runtime_error for damaged data.
    bool GetNext(BamRecord& record);

    void VirtualSeek(int64_t virtualOffset);
    int64_t VirtualTell() const;

    const BamFile& File() const;
    const std::string& Filename() const;
    const BamHeader& Header() const;

protected:
    /// Reads the next raw record; htslib's bam_read1 result convention
    /// (>= 0 success, -1 end of file, < -1 error).
    virtual int ReadRawData(BGZF* bgzf, bam1_t* b);

    BGZF* BgzfHandle() const;

private:
    std::unique_ptr<internal::BamReaderPrivate> d_;
};

}  // namespace BAM
}  // namespace Zorvik

#endif
