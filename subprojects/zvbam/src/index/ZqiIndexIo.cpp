/*
 * Reads and writes the ZQI index file, a BGZF-compressed stream holding a fixed header followed by
 * the index's columns. Load checks the extension and reads the header. When the read count is not
 * zero, it reads the basic section and then each optional section the header's flags name, in the
 * order Save writes them: basic, mapped, reference, barcode. Every column holds exactly the
 * header's read count of little-endian values and is read in bounded slices, so a truncated file
 * fails with a message naming what could not be read. Save checks each section's column lengths
 * against the read count before writing it.
 */
#include "index/ZqiIndexIo.h"

#include <algorithm>
#include <cctype>
#include <locale>
#include <memory>
#include <stdexcept>

#include "index/ZqiByteOrder.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace BAM {
namespace internal {
namespace {

// The first four bytes of every file; ReadHeader rejects any stream that does not start with them.
const char ZqiMagic[4] = {'Z', 'Q', 'I', '\1'};
// The header is magic 4 + version 4 + sections 2 + read count 4 + these 18 reserved bytes = 32
// bytes.
constexpr size_t ReservedHeaderBytes = 18;

// Columns are read in slices of this many values, so the memory a column takes
// grows only with the bytes the file really delivers.
constexpr size_t ReadSliceValues = size_t{1} << 20;

// Deleter that lets a BgzfHandle close its file on every exit path, including a thrown read or
// write error.
struct BgzfCloser
{
    void operator()(BGZF* fp) const
    {
        if (fp) bgzf_close(fp);
    }
};
using BgzfHandle = std::unique_ptr<BGZF, BgzfCloser>;

// Case-insensitive suffix test: index.ZQI and index.zqi pass, and a name shorter than four
// characters fails.
bool HasZqiExtension(const std::string& filename)
{
    const std::string ext = ".zqi";
    if (filename.size() < ext.size()) return false;
    const std::locale loc;
    const std::string tail = filename.substr(filename.size() - ext.size());
    for (size_t i = 0; i < ext.size(); ++i) {
        if (std::toupper(tail[i], loc) != std::toupper(ext[i], loc)) return false;
    }
    return true;
}

[[noreturn]] void ThrowTruncated(const std::string& what)
{
    throw std::runtime_error{"ZQI index error: file is truncated or corrupt: could not read " +
                             what};
}

// Any short read, including end of file, is reported as truncation; a zero length returns without
// touching the stream.
void ReadExactly(BGZF* fp, void* data, size_t length, const std::string& what)
{
    if (length == 0) return;
    const ssize_t got = bgzf_read(fp, data, length);
    if (got < 0 || static_cast<size_t>(got) != length) ThrowTruncated(what);
}

// Values are stored little-endian; ToLittleEndian is applied to the bytes read, as WriteValue
// applies it before writing.
template <typename T>
T ReadValue(BGZF* fp, const std::string& what)
{
    T value;
    ReadExactly(fp, &value, sizeof(T), what);
    ToLittleEndian(&value, 1);
    return value;
}

template <typename T>
void ReadColumn(BGZF* fp, std::vector<T>& column, const uint32_t numReads, const std::string& name)
{
    // Clearing first replaces whatever the column held, so an index can be loaded into again.
    column.clear();
    size_t done = 0;
    while (done < numReads) {
        // Example: 2,500,000 reads come in slices of 1,048,576, 1,048,576 and 402,848 values; a
        // header claiming more reads than the file holds fails at the first short slice, and the
        // error text gives the total count, not the slice.
        const size_t slice = std::min<size_t>(ReadSliceValues, numReads - done);
        column.resize(done + slice);
        ReadExactly(fp, column.data() + done, slice * sizeof(T),
                    std::to_string(numReads) + " records of " + name + " field");
        ToLittleEndian(column.data() + done, slice);
        done += slice;
    }
}

template <typename T>
void WriteValue(BGZF* fp, T value)
{
    ToLittleEndian(&value, 1);
    BgzfWriteChecked(fp, &value, sizeof(T));
}

template <typename T>
void WriteColumn(BGZF* fp, const std::vector<T>& column)
{
    // On a little-endian host the column's memory is already in file order and is written
    // directly; otherwise a swapped copy is written so the caller's column stays unchanged.
    if (!HostIsBigEndian) {
        BgzfWriteChecked(fp, column.data(), column.size() * sizeof(T));
        return;
    }
    std::vector<T> swapped = column;
    ToLittleEndian(swapped.data(), swapped.size());
    BgzfWriteChecked(fp, swapped.data(), swapped.size() * sizeof(T));
}

// Column order here must match WriteBasicData's, since nothing in the file marks where one column
// ends and the next begins.
void ReadBasicData(BGZF* fp, ZqiBasicData& data, const uint32_t n)
{
    ReadColumn(fp, data.rgId, n, "BasicData.rgId");
    ReadColumn(fp, data.qStart, n, "BasicData.qStart");
    ReadColumn(fp, data.qEnd, n, "BasicData.qEnd");
    ReadColumn(fp, data.holeNumber, n, "BasicData.holeNumber");
    ReadColumn(fp, data.readQual, n, "BasicData.readQual");
    ReadColumn(fp, data.ctxt_flag, n, "BasicData.ctxt_flag");
    ReadColumn(fp, data.fileOffset, n, "BasicData.fileOffset");
    ZqiIndexIo::CheckBasicCounts(data, n);
}

void ReadMappedData(BGZF* fp, ZqiMappedData& data, const uint32_t n)
{
    ReadColumn(fp, data.tId, n, "MappedData.tId");
    ReadColumn(fp, data.tStart, n, "MappedData.tStart");
    ReadColumn(fp, data.tEnd, n, "MappedData.tEnd");
    ReadColumn(fp, data.aStart, n, "MappedData.aStart");
    ReadColumn(fp, data.aEnd, n, "MappedData.aEnd");
    ReadColumn(fp, data.revStrand, n, "MappedData.revStrand");
    ReadColumn(fp, data.nM, n, "MappedData.nM");
    ReadColumn(fp, data.nMM, n, "MappedData.nMM");
    ReadColumn(fp, data.mapQV, n, "MappedData.mapQV");
    ZqiIndexIo::CheckMappedCounts(data, n);
}

void ReadReferenceData(BGZF* fp, ZqiReferenceData& data)
{
    // Unlike the other sections, the reference section carries its own entry count instead of
    // using the header's read count.
    const auto numRefs = ReadValue<uint32_t>(fp, "ReferenceData entry count");
    data.entries.clear();
    // Entries are appended one by one as they are read: the count is not
    // trusted to size anything.
    for (uint32_t i = 0; i < numRefs; ++i) {
        const std::string what = "ReferenceData entry " + std::to_string(i) + " of " +
                                 std::to_string(numRefs);
        ZqiReferenceEntry entry;
        // Each entry is three fields in order, tId, beginRow and endRow, 12 bytes per entry.
        entry.tId = ReadValue<int32_t>(fp, what);
        entry.beginRow = ReadValue<uint32_t>(fp, what);
        entry.endRow = ReadValue<uint32_t>(fp, what);
        data.entries.push_back(entry);
    }
}

void ReadBarcodeData(BGZF* fp, ZqiBarcodeData& data, const uint32_t n)
{
    ReadColumn(fp, data.bc_forward, n, "BarcodeData.bc_forward");
    ReadColumn(fp, data.bc_reverse, n, "BarcodeData.bc_reverse");
    ReadColumn(fp, data.bc_qual, n, "BarcodeData.bc_qual");
    ZqiIndexIo::CheckBarcodeCounts(data, n);
}

void WriteBasicData(BGZF* fp, const ZqiBasicData& data, const uint32_t n)
{
    // Checking before the first column is written keeps a section with unequal columns from being
    // partly written.
    ZqiIndexIo::CheckBasicCounts(data, n);
    WriteColumn(fp, data.rgId);
    WriteColumn(fp, data.qStart);
    WriteColumn(fp, data.qEnd);
    WriteColumn(fp, data.holeNumber);
    WriteColumn(fp, data.readQual);
    WriteColumn(fp, data.ctxt_flag);
    WriteColumn(fp, data.fileOffset);
}

void WriteMappedData(BGZF* fp, const ZqiMappedData& data, const uint32_t n)
{
    ZqiIndexIo::CheckMappedCounts(data, n);
    WriteColumn(fp, data.tId);
    WriteColumn(fp, data.tStart);
    WriteColumn(fp, data.tEnd);
    WriteColumn(fp, data.aStart);
    WriteColumn(fp, data.aEnd);
    WriteColumn(fp, data.revStrand);
    WriteColumn(fp, data.nM);
    WriteColumn(fp, data.nMM);
    WriteColumn(fp, data.mapQV);
}

void WriteReferenceData(BGZF* fp, const ZqiReferenceData& data)
{
    // The entry count is written first, narrowed to 32 bits, as ReadReferenceData expects.
    WriteValue<uint32_t>(fp, static_cast<uint32_t>(data.entries.size()));
    for (const auto& entry : data.entries) {
        WriteValue<int32_t>(fp, entry.tId);
        WriteValue<uint32_t>(fp, entry.beginRow);
        WriteValue<uint32_t>(fp, entry.endRow);
    }
}

void WriteBarcodeData(BGZF* fp, const ZqiBarcodeData& data, const uint32_t n)
{
    ZqiIndexIo::CheckBarcodeCounts(data, n);
    WriteColumn(fp, data.bc_forward);
    WriteColumn(fp, data.bc_reverse);
    WriteColumn(fp, data.bc_qual);
}

}  // namespace

// A zero-byte write returns without calling bgzf_write; a negative result from it becomes an
// exception.
void BgzfWriteChecked(BGZF* fp, const void* data, const size_t length)
{
    if (length == 0) return;
    if (bgzf_write(fp, data, length) < 0) {
        throw std::runtime_error{"Non-zero returned from bgzf_write(). Out of disk space?"};
    }
}

void ZqiIndexIo::CheckColumnCount(const size_t expected, const size_t found,
                                  const std::string& column)
{
    if (expected != found) {
        throw std::runtime_error{"ZQI index error: expected " + std::to_string(expected) +
                                 " records in " + column + " field, but found " +
                                 std::to_string(found) + " instead"};
    }
}

// Each column of the section must hold exactly n values; the first mismatch stops with an
// exception naming that column.
void ZqiIndexIo::CheckBasicCounts(const ZqiBasicData& data, const uint32_t n)
{
    CheckColumnCount(n, data.rgId.size(), "BasicData.rgId");
    CheckColumnCount(n, data.qStart.size(), "BasicData.qStart");
    CheckColumnCount(n, data.qEnd.size(), "BasicData.qEnd");
    CheckColumnCount(n, data.holeNumber.size(), "BasicData.holeNumber");
    CheckColumnCount(n, data.readQual.size(), "BasicData.readQual");
    CheckColumnCount(n, data.ctxt_flag.size(), "BasicData.ctxt_flag");
    CheckColumnCount(n, data.fileOffset.size(), "BasicData.fileOffset");
}

void ZqiIndexIo::CheckMappedCounts(const ZqiMappedData& data, const uint32_t n)
{
    CheckColumnCount(n, data.tId.size(), "MappedData.tId");
    CheckColumnCount(n, data.tStart.size(), "MappedData.tStart");
    CheckColumnCount(n, data.tEnd.size(), "MappedData.tEnd");
    CheckColumnCount(n, data.aStart.size(), "MappedData.aStart");
    CheckColumnCount(n, data.aEnd.size(), "MappedData.aEnd");
    CheckColumnCount(n, data.revStrand.size(), "MappedData.revStrand");
    CheckColumnCount(n, data.nM.size(), "MappedData.nM");
    CheckColumnCount(n, data.nMM.size(), "MappedData.nMM");
    CheckColumnCount(n, data.mapQV.size(), "MappedData.mapQV");
}

void ZqiIndexIo::CheckBarcodeCounts(const ZqiBarcodeData& data, const uint32_t n)
{
    CheckColumnCount(n, data.bc_forward.size(), "BarcodeData.bc_forward");
    CheckColumnCount(n, data.bc_reverse.size(), "BarcodeData.bc_reverse");
    CheckColumnCount(n, data.bc_qual.size(), "BarcodeData.bc_qual");
}

void ZqiIndexIo::ReadHeader(ZqiRawData& index, BGZF* fp)
{
    char magic[4];
    const ssize_t got = bgzf_read(fp, magic, sizeof(magic));
    // A stream shorter than four bytes or with other leading bytes is reported as an unknown
    // format rather than as truncated.
    if (got != static_cast<ssize_t>(sizeof(magic)) ||
        !std::equal(magic, magic + sizeof(magic), ZqiMagic)) {
        throw std::runtime_error{"expected ZQI file, found unknown format instead"};
    }
    // The version is stored as read, without a check here.
    index.Version(ReadValue<uint32_t>(fp, "header version"));
    index.FileSections(ReadValue<uint16_t>(fp, "header sections"));
    index.NumReads(ReadValue<uint32_t>(fp, "header read count"));
    char reserved[ReservedHeaderBytes];
    ReadExactly(fp, reserved, sizeof(reserved), "header reserved bytes");
}

void ZqiIndexIo::Load(ZqiRawData& index, const std::string& filename)
{
    // Only Load checks the extension; Save takes the name as given.
    if (!HasZqiExtension(filename)) {
        throw std::runtime_error{"unsupported file extension on " + Utility::QuotedPath(filename)};
    }
    BgzfHandle fp{bgzf_open(filename.c_str(), "rb")};
    if (!fp) {
        throw std::runtime_error{"could not open ZQI file: " + Utility::QuotedPath(filename) +
                                 " for reading"};
    }

    ReadHeader(index, fp.get());
    const uint32_t n = index.NumReads();
    // With no reads no section follows the header, even if the section flags name some; Save
    // writes nothing after the header in that case either.
    if (n == 0) return;

    ReadBasicData(fp.get(), index.BasicData(), n);
    // Sections must be read in the order Save writes them, as each starts right after the previous
    // one ends.
    if (index.HasSection(MAPPED)) ReadMappedData(fp.get(), index.MappedData(), n);
    if (index.HasSection(REFERENCE)) ReadReferenceData(fp.get(), index.ReferenceData());
    if (index.HasSection(BARCODE)) ReadBarcodeData(fp.get(), index.BarcodeData(), n);
}

void ZqiIndexIo::Save(const ZqiRawData& index, const std::string& filename)
{
    // The handle closes the file if any write below throws; on success it is released and closed
    // explicitly so that the close result can be checked.
    BgzfHandle fp{bgzf_open(filename.c_str(), "wb")};
    if (!fp) {
        throw std::runtime_error{"could not open ZQI file: " + Utility::QuotedPath(filename) +
                                 " for writing"};
    }

    BgzfWriteChecked(fp.get(), ZqiMagic, sizeof(ZqiMagic));
    WriteValue<uint32_t>(fp.get(), index.Version());
    WriteValue<uint16_t>(fp.get(), index.FileSections());
    const uint32_t n = index.NumReads();
    WriteValue<uint32_t>(fp.get(), n);
    // Zeroed reserved bytes, which ReadHeader reads and discards.
    const char reserved[ReservedHeaderBytes] = {};
    BgzfWriteChecked(fp.get(), reserved, sizeof(reserved));

    if (n > 0) {
        WriteBasicData(fp.get(), index.BasicData(), n);
        if (index.HasSection(MAPPED)) WriteMappedData(fp.get(), index.MappedData(), n);
        if (index.HasSection(REFERENCE)) WriteReferenceData(fp.get(), index.ReferenceData());
        if (index.HasSection(BARCODE)) WriteBarcodeData(fp.get(), index.BarcodeData(), n);
    }

    // Closing compresses the last block; a failure there is a failed save too.
    if (bgzf_close(fp.release()) != 0) {
        throw std::runtime_error{"could not close ZQI file: " + Utility::QuotedPath(filename)};
    }
}

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
