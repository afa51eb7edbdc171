#ifndef ZVBAM_IO_BAMWRITER_H
#define ZVBAM_IO_BAMWRITER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "header/BamHeader.h"
#include "io/IRecordWriter.h"

namespace Zorvik {
namespace BAM {

enum BinCalculationMode
{
    ComputeBins = 0,  ///< fill in each record's BAI bin before writing
    KeepBins = 1,     ///< write the bin as the record holds it
};

struct BamWriterConfig
{
    int compressionLevel = -1;
    size_t numThreads = 4;
    BinCalculationMode binCalculation = ComputeBins;
    bool useTempFile = true;
};

namespace internal {
class BamWriterPrivate;
}

/// Writes one BAM file: the header, then records in the order given.
///
/// With a temporary file (the default) the data go to a fresh file next to
/// the target, and only Close() - after htslib has flushed and closed the
/// file without error - gives it the target name. Any failure throws and
/// removes the temporary file, so a broken file never appears under the
/// target name. The destructor closes a writer nobody closed, but it never
/// publishes a file after a failed write or while an exception unwinds
/// through it; call Close() to learn about errors.
class BamWriter : public IRecordWriter
{
public:
    BamWriter(const std::string& filename, const BamHeader& header, int compressionLevel = -1,
              size_t numThreads = 4, BinCalculationMode binCalculation = ComputeBins,
              bool useTempFile = true);
    BamWriter(const std::string& filename, const BamHeader& header,
              const BamWriterConfig& config);
    ~BamWriter() override;

    BamWriter(const BamWriter&) = delete;
    BamWriter& operator=(const BamWriter&) = delete;

    void Flush() override;
    void Write(const BamRecord& record) override;
    void Write(const BamRecordImpl& recordImpl) override;
    /// Writes the record and stores the virtual offset at which it begins.
    void WriteWithOffset(const BamRecord& record, int64_t* vOffset);

    /// Finishes the file: flush, close, then move it to its final name.
    /// Throws std::runtime_error on any failure (no file under the target
    /// name then). Further calls do nothing.
    void Close();

private:
    std::unique_ptr<internal::BamWriterPrivate> d_;
};

}  // namespace BAM
}  // namespace Zorvik

#endif
