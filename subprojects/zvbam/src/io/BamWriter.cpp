#include "io/BamWriter.h"

#include <exception>
#include <stdexcept>
#include <thread>

#include <htslib/bgzf.h>
#include <htslib/hfile.h>
#include <htslib/hts.h>
#include <htslib/sam.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/HtsHandles.h"
#include "io/TempFileProducer.h"
#include "record/BamRecord.h"
#include "record/BamRecordImpl.h"
#include "utility/BoundedText.h"
#include "utility/TemporaryFiles.h"

namespace Zorvik {
namespace BAM {

IRecordWriter::~IRecordWriter() = default;

namespace internal {

namespace {

// Only a regular file (or a name not yet taken) may be replaced by renaming
// a temporary file onto it: a device such as /dev/null, or a FIFO, must be
// written in place, never swapped for a regular file.
bool IsRenameTarget(const std::string& filename)
{
    if (filename == "-") return false;
    struct stat info;
    if (::stat(filename.c_str(), &info) != 0) return true;
    return S_ISREG(info.st_mode);
}

}  // namespace

class BamWriterPrivate
{
public:
    BamWriterPrivate(const std::string& filename, std::shared_ptr<bam_hdr_t> header,
                     const int compressionLevel, size_t numThreads,
                     const BinCalculationMode binCalculation, const bool useTempFile)
        : calculateBins_{binCalculation == ComputeBins}
        , header_{std::move(header)}
        , targetFilename_{filename}
        , uncaughtAtStart_{std::uncaught_exceptions()}
    {
        if (!header_) {
            throw std::runtime_error{"null header"};
        }

        const std::string mode = "wb" + std::to_string(compressionLevel);
        if (useTempFile && IsRenameTarget(filename)) {
            try {
                tempFile_ = std::make_unique<TempFileProducer>(filename);
            } catch (const std::runtime_error& e) {
                throw std::runtime_error{std::string{"could not open file for writing: "} +
                                         e.what()};
            }
            // htslib writes through the descriptor we created, so nothing can
            // swap the file under us between creating and opening it.
            const int fd = tempFile_->ReleaseDescriptor();
            hFILE* hfile = hdopen(fd, "w");
            if (hfile == nullptr) {
                ::close(fd);
                throw std::runtime_error{"could not open file for writing"};
            }
            file_ = hts_hopen(hfile, tempFile_->TempFilename().c_str(), mode.c_str());
            if (file_ == nullptr) {
                hclose_abruptly(hfile);
                throw std::runtime_error{"could not open file for writing"};
            }
        } else {
            {
                // The name may be a registered temporary that its owner
                // created (an output set's): a signal's clean-up removes it,
                // and an open with O_CREAT must not bring it back after that.
                const Utility::FileCreationScope scope;
                file_ = hts_open(filename.c_str(), mode.c_str());
            }
            if (file_ == nullptr) {
                throw std::runtime_error{"could not open file for writing"};
            }
        }

        try {
            if (numThreads == 0) {
                numThreads = std::thread::hardware_concurrency();
            }
            if (numThreads > 1) {
                hts_set_threads(file_, static_cast<int>(numThreads));
            }
            if (sam_hdr_write(file_, header_.get()) != 0) {
                throw std::runtime_error{"could not write header"};
            }
        } catch (...) {
            Abandon();
            throw;
        }
    }

    ~BamWriterPrivate()
    {
        if (file_ == nullptr) return;
        const bool unwinding = std::uncaught_exceptions() > uncaughtAtStart_;
        if (failed_ || unwinding) {
            Abandon();
            return;
        }
        try {
            Close();
        } catch (...) {
            // Close has removed the temporary file; a destructor cannot
            // report more. Callers that need to know call Close themselves.
        }
    }

    void Close()
    {
        if (failed_) {
            // whatever the file holds after a failed write must not be
            // published
            Abandon();
            throw std::runtime_error{"could not write BAM file '" +
                                     Utility::QuotedPath(targetFilename_) +
                                     "': an earlier write failed"};
        }
        if (file_ == nullptr) {
            return;
        }
        BGZF* bgzf = BgzfOf(file_);
        const bool flushed = bgzf != nullptr && bgzf_flush(bgzf) == 0;
        const int closed = hts_close(file_);
        file_ = nullptr;
        if (!flushed || closed != 0) {
            failed_ = true;
            if (tempFile_) tempFile_->Discard();
            throw std::runtime_error{"could not write BAM file '" +
                                     Utility::QuotedPath(targetFilename_) +
                                     "': error while flushing or closing (disk full?)"};
        }
        if (tempFile_) {
            try {
                tempFile_->Commit();
            } catch (...) {
                failed_ = true;
                throw;
            }
        }
    }

    // Gives up the file: close without publishing anything.
    void Abandon() noexcept
    {
        failed_ = true;
        if (file_ != nullptr) {
            hts_close(file_);
            file_ = nullptr;
        }
        if (tempFile_) tempFile_->Discard();
    }

    void Flush()
    {
        if (file_ == nullptr) {
            throw std::runtime_error{"could not flush output buffer contents: writer is closed"};
        }
        BGZF* bgzf = BgzfOf(file_);
        if (bgzf == nullptr || bgzf_flush(bgzf) != 0) {
            failed_ = true;
            throw std::runtime_error{"could not flush output buffer contents"};
        }
    }

    void Write(const BamRecord& record)
    {
        if (file_ == nullptr) {
            throw std::runtime_error{"could not write record: BAM writer is closed"};
        }
        const std::shared_ptr<bam1_t> raw = record.Impl().RawData();
        // htslib writes any reference id, but no reader accepts a record
        // that names a sequence the header does not have.
        const int32_t numReferences = sam_hdr_nref(header_.get());
        for (const int32_t id : {raw->core.tid, raw->core.mtid}) {
            if (id < -1 || id >= numReferences) {
                throw std::runtime_error{"could not write record: reference id " +
                                         std::to_string(id) + " is not in the header (" +
                                         std::to_string(numReferences) + " sequences)"};
            }
        }
        if (calculateBins_) {
            raw->core.bin = static_cast<uint16_t>(
                hts_reg2bin(raw->core.pos, bam_endpos(raw.get()), 14, 5));
        }
        if (sam_write1(file_, header_.get(), raw.get()) <= 0) {
            failed_ = true;
            throw std::runtime_error{"could not write record"};
        }
    }

    // The offset of the next record: after a flush it starts a new block.
    int64_t FlushAndTell()
    {
        Flush();
        return bgzf_tell(BgzfOf(file_));
    }

private:
    bool calculateBins_;
    htsFile* file_ = nullptr;
    std::shared_ptr<bam_hdr_t> header_;
    std::unique_ptr<TempFileProducer> tempFile_;
    std::string targetFilename_;
    int uncaughtAtStart_;
    bool failed_ = false;
};

}  // namespace internal

BamWriter::BamWriter(const std::string& filename, const BamHeader& header,
                     const int compressionLevel, const size_t numThreads,
                     const BinCalculationMode binCalculation, const bool useTempFile)
    : d_{std::make_unique<internal::BamWriterPrivate>(filename, HtslibHeaderFromBamHeader(header),
                                                      compressionLevel, numThreads,
                                                      binCalculation, useTempFile)}
{}

BamWriter::BamWriter(const std::string& filename, const BamHeader& header,
                     const BamWriterConfig& config)
    : BamWriter{filename,           header, config.compressionLevel, config.numThreads,
                config.binCalculation, config.useTempFile}
{}

BamWriter::~BamWriter() = default;

void BamWriter::Flush() { d_->Flush(); }

void BamWriter::Write(const BamRecord& record) { d_->Write(record); }

void BamWriter::Write(const BamRecordImpl& recordImpl)
{
    const BamRecord copy{BamRecordImpl{recordImpl}};
    d_->Write(copy);
}

void BamWriter::WriteWithOffset(const BamRecord& record, int64_t* vOffset)
{
    *vOffset = d_->FlushAndTell();
    d_->Write(record);
}

void BamWriter::Close() { d_->Close(); }

}  // namespace BAM
}  // namespace Zorvik
