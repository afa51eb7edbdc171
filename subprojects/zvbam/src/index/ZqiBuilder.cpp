/*
 * Builds a ZQI index one row at a time without keeping every row in memory. Each of the nineteen
 * columns buffers up to 64 KiB of values; when a buffer is full it is appended as a block to one
 * shared spill file, and the column remembers where each of its blocks lies. Close flushes the
 * remaining buffers and writes a BGZF-compressed temporary beside the index. That file holds a
 * fixed header, the basic columns, and then the mapped columns, reference ranges and barcode
 * columns only when they are present. Each column is reassembled from its blocks in row order and
 * converted to little-endian. The finished file is committed into place, and the spill file is
 * discarded whether Close succeeds or fails.
 */
#include "index/ZqiBuilder.h"

#include <cstdio>
#include <exception>
#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <htslib/bgzf.h>
#include <unistd.h>

#include "index/ZqiByteOrder.h"
#include "index/ZqiIndexIo.h"
#include "io/TempFileProducer.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace BAM {
namespace internal {
namespace {

// This limit applies to each column, so with nineteen columns up to about 1.2 MiB is buffered at
// once.
constexpr size_t SpillBufferBytes = 64 * 1024;

// Where one flushed buffer begins in the spill file, as ftello reports it, and how many values of
// the column's type that block holds.
struct SpillBlock
{
    int64_t position;
    size_t count;
};

// One column while the index is built: a 64 KiB buffer and the list of blocks
// already written to the spill file.
template <typename T>
class SpillColumn
{
public:
    // Values per block: 16384 for a 4-byte column, 8192 for the int64_t offsets and 65536 for a
    // 1-byte column.
    static constexpr size_t Capacity = SpillBufferBytes / sizeof(T);

    // Reserving the full capacity means push_back never reallocates before IsFull turns true.
    SpillColumn() { buffer_.reserve(Capacity); }

    void Add(const T value) { buffer_.push_back(value); }
    bool IsFull() const { return buffer_.size() >= Capacity; }
    const std::vector<SpillBlock>& Blocks() const { return blocks_; }
    size_t Buffered() const { return buffer_.size(); }

    // Blocks of different columns interleave in the one spill file, which is why each column
    // records its own positions; an empty buffer adds no block.
    void WriteTo(FILE* spill, const std::string& spillName)
    {
        if (buffer_.empty()) return;
        const int64_t position = ::ftello(spill);
        const size_t written = std::fwrite(buffer_.data(), sizeof(T), buffer_.size(), spill);
        // A short write would silently drop rows of this column.
        if (position < 0 || written != buffer_.size()) {
            throw std::runtime_error{"index builder could not write to temp file: " +
                                     Utility::QuotedPath(spillName)};
        }
        blocks_.push_back({position, written});
        buffer_.clear();
    }

    // Blocks are read back in the order they were written, so the column's values reach the output
    // in row order. Values sit in the spill file in host byte order and are swapped only here. The
    // same scratch vector is reused for every block and column.
    void CopyTo(FILE* spill, const std::string& spillName, BGZF* out,
                std::vector<char>& scratch) const
    {
        for (const auto& block : blocks_) {
            if (::fseeko(spill, block.position, SEEK_SET) != 0) {
                throw std::runtime_error{"index builder could not seek in temp file: " +
                                         Utility::QuotedPath(spillName)};
            }
            scratch.resize(block.count * sizeof(T));
            T* values = reinterpret_cast<T*>(scratch.data());
            const size_t got = std::fread(values, sizeof(T), block.count, spill);
            if (got != block.count) {
                throw std::runtime_error{
                    "index builder could not read expected element count from temp file: " +
                    Utility::QuotedPath(spillName)};
            }
            ToLittleEndian(values, block.count);
            BgzfWriteChecked(out, values, block.count * sizeof(T));
        }
    }

private:
    std::vector<T> buffer_;
    std::vector<SpillBlock> blocks_;
};

const char ZqiMagic[4] = {'Z', 'Q', 'I', '\1'};

// The value is taken by copy, so the byte swap never touches the caller's variable.
template <typename T>
void WriteLittleEndian(BGZF* out, T value)
{
    ToLittleEndian(&value, 1);
    BgzfWriteChecked(out, &value, sizeof(T));
}

}  // namespace

class ZqiBuilderPrivate
{
public:
    ZqiBuilderPrivate(std::string zqiFilename, const bool withReferences,
                      const size_t numReferenceSequences, const int compressionLevel,
                      const size_t numThreads)
        : indexName{std::move(zqiFilename)}, level{compressionLevel}, threads{numThreads}
    {
        // Named as a temporary of the index, so that a later run writing the
        // same index removes it should this process be killed outright.
        try {
            spillFile = std::make_unique<TempFileProducer>(indexName);
        } catch (const std::exception& e) {
            throw std::runtime_error{std::string{"index builder could not open temp file: "} +
                                     e.what()};
        }
        spillName = spillFile->TempFilename();
        // From here this object owns fd: it is closed by hand if fdopen fails, and otherwise
        // through fclose in DiscardSpill.
        const int fd = spillFile->ReleaseDescriptor();
        spill = ::fdopen(fd, "w+b");
        if (!spill) {
            ::close(fd);
            spillFile.reset();
            throw std::runtime_error{"index builder could not open temp file: " +
                                     Utility::QuotedPath(spillName)};
        }
        // Reference ranges are tracked only when the caller supplied a reference count.
        if (withReferences) {
            references = std::make_unique<ZqiReferenceRanges>(numReferenceSequences);
        }
    }

    ~ZqiBuilderPrivate() { DiscardSpill(); }

    void AddRow(const ZqiRowValues& row)
    {
        if (closed) throw std::runtime_error{"index builder is already closed"};
        // The row count is written as a uint32_t in the header, so the row that would be numbered
        // UINT32_MAX is refused; at most 4294967295 rows fit.
        if (currentRow == std::numeric_limits<uint32_t>::max()) {
            throw std::runtime_error{"index builder: too many records for one ZQI index"};
        }
        // The reference lookup can fail; it runs before any column grows so
        // that the columns always hold the same number of values.
        if (references && !references->AddRow(row.tId, static_cast<int32_t>(row.tStart),
                                              currentRow)) {
            // Rows that are out of coordinate order make the ranges unusable. Dropping the tracker
            // leaves the index without a REFERENCE section instead of failing the build.
            references.reset();
        }

        rgId.Add(row.rgId);
        qStart.Add(row.qStart);
        qEnd.Add(row.qEnd);
        holeNumber.Add(row.holeNumber);
        readQual.Add(row.readQual);
        ctxtFlag.Add(row.ctxtFlag);
        fileOffset.Add(row.fileOffset);
        tId.Add(row.tId);
        tStart.Add(row.tStart);
        tEnd.Add(row.tEnd);
        aStart.Add(row.aStart);
        aEnd.Add(row.aEnd);
        revStrand.Add(row.revStrand);
        nM.Add(row.nM);
        nMM.Add(row.nMM);
        mapQV.Add(row.mapQV);
        bcForward.Add(row.bcForward);
        bcReverse.Add(row.bcReverse);
        bcQual.Add(row.bcQual);

        // The mapped section is written if any row has tId >= 0. The barcode section is written if
        // any barcode value is non-negative, for example bcForward 3 with the others -1.
        if (row.tId >= 0) hasMapped = true;
        if (!(row.bcForward < 0 && row.bcReverse < 0 && row.bcQual < 0)) hasBarcodes = true;

        // Flushing right after each add keeps every column at or below Capacity.
        ForEachColumn([this](auto& column) {
            if (column.IsFull()) column.WriteTo(spill, spillName);
        });
        ++currentRow;
    }

    void Close()
    {
        // A second Close, or the destructor after an explicit Close, does nothing.
        if (closed) return;
        std::unique_ptr<TempFileProducer> outFile;
        BGZF* out = nullptr;
        try {
            // Partial buffers are flushed so that every value is in the spill file before CopyTo
            // reads the blocks back.
            ForEachColumn([this](auto& column) { column.WriteTo(spill, spillName); });

            try {
                outFile = std::make_unique<TempFileProducer>(indexName);
            } catch (const std::exception& e) {
                throw std::runtime_error{std::string{"could not open output file: "} + e.what()};
            }
            const int fd = outFile->ReleaseDescriptor();
            // For example, level 6 gives "wb6".
            const std::string mode = "wb" + std::to_string(level);
            out = bgzf_dopen(fd, mode.c_str());
            if (!out) {
                ::close(fd);
                throw std::runtime_error{"could not open output file"};
            }
            size_t numThreads = threads;
            // Zero means one thread per hardware thread. hardware_concurrency may itself return 0
            // or 1, which leaves compression single-threaded.
            if (numThreads == 0) numThreads = std::thread::hardware_concurrency();
            if (numThreads > 1) bgzf_mt(out, static_cast<int>(numThreads), 256);

            WriteHeader(out);
            WriteColumns(out);

            BGZF* finished = out;
            // out is cleared before bgzf_close, so the catch block cannot close the same handle a
            // second time if closing fails.
            out = nullptr;
            if (bgzf_close(finished) != 0) {
                throw std::runtime_error{"could not finish ZQI index file: " +
                                         Utility::QuotedPath(indexName)};
            }
            try {
                // The commit happens only after a successful close, so the index name never names
                // a partly written file.
                outFile->Commit();
            } catch (const std::exception&) {
                throw std::runtime_error{"could not move ZQI index into place: " +
                                         Utility::QuotedPath(indexName)};
            }
        } catch (...) {
            if (out) bgzf_close(out);
            outFile.reset();  // removes an unfinished index
            DiscardSpill();
            // closed is set even on failure, so neither a retry nor the destructor tries to write
            // again.
            closed = true;
            throw;
        }
        DiscardSpill();
        closed = true;
    }

    // Ends the build without writing an index; any later Close returns at once.
    void Abandon() noexcept
    {
        DiscardSpill();
        closed = true;
    }

    void DiscardSpill() noexcept
    {
        // The null check stops fclose from running twice when this is reached from Close, Abandon
        // and the destructor.
        if (spill) {
            std::fclose(spill);
            spill = nullptr;
        }
        spillFile.reset();
    }

    // One list of all nineteen columns for steps that treat every column alike; WriteColumns lists
    // the columns itself because it skips sections.
    template <typename Fn>
    void ForEachColumn(Fn&& fn)
    {
        fn(rgId);
        fn(qStart);
        fn(qEnd);
        fn(holeNumber);
        fn(readQual);
        fn(ctxtFlag);
        fn(fileOffset);
        fn(tId);
        fn(tStart);
        fn(tEnd);
        fn(aStart);
        fn(aEnd);
        fn(revStrand);
        fn(nM);
        fn(nMM);
        fn(mapQV);
        fn(bcForward);
        fn(bcReverse);
        fn(bcQual);
    }

    // The header is 32 bytes before compression: magic 4, version 4, section flags 2, row count 4
    // and 18 zero bytes.
    void WriteHeader(BGZF* out) const
    {
        uint16_t sections = BASIC;
        if (hasMapped) sections |= MAPPED;
        // This flag is set only if the reference tracker survived every AddRow.
        if (references) sections |= REFERENCE;
        if (hasBarcodes) sections |= BARCODE;

        BgzfWriteChecked(out, ZqiMagic, sizeof(ZqiMagic));
        WriteLittleEndian<uint32_t>(out, ZqiCurrentVersion);
        WriteLittleEndian<uint16_t>(out, sections);
        WriteLittleEndian<uint32_t>(out, currentRow);
        const char reserved[18] = {};
        BgzfWriteChecked(out, reserved, sizeof(reserved));
    }

    // Sections follow in the order basic, mapped, reference and barcode, each present exactly when
    // WriteHeader set its flag.
    void WriteColumns(BGZF* out)
    {
        std::vector<char> scratch;
        const auto copy = [&](const auto& column) {
            column.CopyTo(spill, spillName, out, scratch);
        };
        copy(rgId);
        copy(qStart);
        copy(qEnd);
        copy(holeNumber);
        copy(readQual);
        copy(ctxtFlag);
        copy(fileOffset);
        if (hasMapped) {
            copy(tId);
            copy(tStart);
            copy(tEnd);
            copy(aStart);
            copy(aEnd);
            copy(revStrand);
            copy(nM);
            copy(nMM);
            copy(mapQV);
        }
        if (references) {
            const ZqiReferenceData data = references->Entries();
            // An entry count, then 12 bytes per entry (tId, beginRow, endRow). Every reference is
            // included, even those without rows, along with the unmapped entry whose tId is -1.
            WriteLittleEndian<uint32_t>(out, static_cast<uint32_t>(data.entries.size()));
            for (const auto& entry : data.entries) {
                WriteLittleEndian<int32_t>(out, entry.tId);
                WriteLittleEndian<uint32_t>(out, entry.beginRow);
                WriteLittleEndian<uint32_t>(out, entry.endRow);
            }
        }
        if (hasBarcodes) {
            copy(bcForward);
            copy(bcReverse);
            copy(bcQual);
        }
    }

    std::string indexName;
    // Removed when the build ends, and should the process end on a signal
    // or through exit(), as the unfinished index is.
    std::unique_ptr<TempFileProducer> spillFile;
    std::string spillName;
    FILE* spill = nullptr;
    int level;
    size_t threads;

    SpillColumn<int32_t> rgId;
    SpillColumn<int32_t> qStart;
    SpillColumn<int32_t> qEnd;
    SpillColumn<int32_t> holeNumber;
    SpillColumn<float> readQual;
    SpillColumn<uint8_t> ctxtFlag;
    SpillColumn<int64_t> fileOffset;
    SpillColumn<int32_t> tId;
    SpillColumn<uint32_t> tStart;
    SpillColumn<uint32_t> tEnd;
    SpillColumn<uint32_t> aStart;
    SpillColumn<uint32_t> aEnd;
    SpillColumn<uint8_t> revStrand;
    SpillColumn<uint32_t> nM;
    SpillColumn<uint32_t> nMM;
    SpillColumn<uint8_t> mapQV;
    SpillColumn<int16_t> bcForward;
    SpillColumn<int16_t> bcReverse;
    SpillColumn<int8_t> bcQual;

    std::unique_ptr<ZqiReferenceRanges> references;
    uint32_t currentRow = 0;
    bool closed = false;
    bool hasBarcodes = false;
    bool hasMapped = false;
};

// One entry per reference id plus one for unmapped rows. Keys are the id cast to uint32_t, so -1
// becomes 4294967295.
ZqiReferenceRanges::ZqiReferenceRanges(const size_t numReferenceSequences)
{
    for (size_t i = 0; i < numReferenceSequences; ++i) {
        const auto id = static_cast<int32_t>(i);
        entries_.emplace(static_cast<uint32_t>(id), ZqiReferenceEntry{id});
    }
    entries_.emplace(static_cast<uint32_t>(-1), ZqiReferenceEntry{-1});
}

// Returns false when rows break coordinate order. Each reference's rows must form one contiguous
// run with non-decreasing positions, and unmapped rows must come last. For example, tId 0 at rows
// 0-4, tId 1 at rows 5-9 and unmapped rows from row 10 give entry 0 the range [0,5) and entry 1
// the range [5,10).
bool ZqiReferenceRanges::AddRow(const int32_t tId, const int32_t position, const uint32_t row)
{
    if (tId == lastRefId_) {
        // Positions are compared only within a mapped reference; consecutive unmapped rows may
        // have any position.
        if (tId >= 0 && position < lastPosition_) return false;
    } else if (tId < 0) {
        // A negative tId starts the unmapped run after any reference and needs no further check.
        lastRefId_ = tId;
    } else {
        // A mapped record after unmapped ones, or a reference that was left
        // earlier, breaks coordinate order.
        if (entries_.at(static_cast<uint32_t>(-1)).beginRow != ZqiReferenceEntry::UNSET_ROW) {
            return false;
        }
        // Returning to a reference that was already left, such as tId 0, then 1, then 0 again,
        // fails here.
        if (entries_.at(static_cast<uint32_t>(tId)).beginRow != ZqiReferenceEntry::UNSET_ROW) {
            return false;
        }
        lastRefId_ = tId;
    }

    // A tId at or beyond the reference count makes at() throw std::out_of_range, which reaches the
    // caller of ZqiBuilder::AddRow.
    auto& entry = entries_.at(static_cast<uint32_t>(tId));
    if (entry.beginRow == ZqiReferenceEntry::UNSET_ROW) entry.beginRow = row;
    // endRow is one past the last row, so a reference holding only row 7 gets the range [7,8).
    entry.endRow = row + 1;
    lastPosition_ = position;
    return true;
}

ZqiReferenceData ZqiReferenceRanges::Entries() const
{
    ZqiReferenceData data{entries_.size()};
    for (const auto& item : entries_) data.entries.push_back(item.second);
    return data;
}

}  // namespace internal

// Only a positive reference count turns on reference tracking.
ZqiBuilder::ZqiBuilder(const std::string& zqiFilename, const size_t numReferenceSequences,
                       const int compressionLevel, const size_t numThreads)
    : d_{std::make_unique<internal::ZqiBuilderPrivate>(zqiFilename, numReferenceSequences > 0,
                                                       numReferenceSequences, compressionLevel,
                                                       numThreads)}
{}

// Builds an index that never has a reference section.
ZqiBuilder::ZqiBuilder(const std::string& zqiFilename, const int compressionLevel,
                       const size_t numThreads)
    : d_{std::make_unique<internal::ZqiBuilderPrivate>(zqiFilename, false, 0, compressionLevel,
                                                       numThreads)}
{}

ZqiBuilder::~ZqiBuilder() noexcept
{
    try {
        d_->Close();
    } catch (...) {
        // A destructor must not throw; Close already removed every file of
        // the failed build. Callers that need the error call Close first.
    }
}

void ZqiBuilder::AddRow(const internal::ZqiRowValues& row) { d_->AddRow(row); }

void ZqiBuilder::Close() { d_->Close(); }

void ZqiBuilder::Abandon() noexcept { d_->Abandon(); }

// The name is fixed at construction, and the reference stays valid for the builder's lifetime.
const std::string& ZqiBuilder::SpillFilename() const { return d_->spillName; }

}  // namespace BAM
}  // namespace Zorvik
