// One in-memory index over all BAM files of a dataset.
#include <stdexcept>

#include "dataset/DataSet.h"
#include "index/ZqiIndexIo.h"
#include "index/ZqiRawData.h"
#include "io/BamFile.h"

namespace Zorvik {
namespace BAM {
namespace internal {
namespace {

// Appends all of from to the end of to, in order; an empty from changes nothing.
template <typename T>
void Append(std::vector<T>& to, const std::vector<T>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

// Merges the per-file indexes of the dataset, file after file, so the rows of file k follow the
// rows of all earlier files.
void ZqiIndexIo::LoadFromDataSet(ZqiRawData& index, const DataSet& dataset)
{
    // Everything is reset first, so rows already in the index are dropped; the reference section
    // stays empty and is left out of the section flags.
    index.Version(ZqiCurrentVersion);
    index.FileSections(MAPPED | BARCODE);
    index.NumReads(0);
    index.BasicData() = ZqiBasicData{};
    index.MappedData() = ZqiMappedData{};
    index.BarcodeData() = ZqiBarcodeData{};
    index.ReferenceData() = ZqiReferenceData{};

    const auto bamFiles = dataset.BamFiles();
    for (size_t k = 0; k < bamFiles.size(); ++k) {
        // Each part is read from its own .zqi file and freed at the end of its pass.
        const ZqiRawData part{bamFiles[k].ZqiFilename()};
        const uint32_t n = part.NumReads();
        // The sum is taken in 64 bits so it cannot wrap: 4,000,000,000 merged rows plus a part of
        // 400,000,000 gives 4,400,000,000, which is above UINT32_MAX, so this throws before any
        // column grows.
        if (static_cast<uint64_t>(index.NumReads()) + n > UINT32_MAX) {
            throw std::runtime_error{"ZQI index error: dataset holds too many records for one index"};
        }
        index.NumReads(index.NumReads() + n);

        auto& basic = index.BasicData();
        const auto& from = part.BasicData();
        Append(basic.rgId, from.rgId);
        Append(basic.qStart, from.qStart);
        Append(basic.qEnd, from.qEnd);
        Append(basic.holeNumber, from.holeNumber);
        Append(basic.readQual, from.readQual);
        Append(basic.ctxt_flag, from.ctxt_flag);
        Append(basic.fileOffset, from.fileOffset);
        // Each read gets the file's position k as its file number; the part's own file numbers are
        // not copied.
        basic.fileNumber.insert(basic.fileNumber.end(), n, static_cast<int16_t>(k));

        auto& barcodes = index.BarcodeData();
        // A part without barcodes gets n filler entries per column, as the mapped block below
        // does, so every column keeps NumReads entries and row r means the same read in each.
        if (n > 0 && part.HasSection(BARCODE)) {
            Append(barcodes.bc_forward, part.BarcodeData().bc_forward);
            Append(barcodes.bc_reverse, part.BarcodeData().bc_reverse);
            Append(barcodes.bc_qual, part.BarcodeData().bc_qual);
        } else {
            barcodes.bc_forward.insert(barcodes.bc_forward.end(), n, -1);
            barcodes.bc_reverse.insert(barcodes.bc_reverse.end(), n, -1);
            barcodes.bc_qual.insert(barcodes.bc_qual.end(), n, -1);
        }

        auto& mapped = index.MappedData();
        if (n > 0 && part.HasSection(MAPPED)) {
            const auto& m = part.MappedData();
            Append(mapped.tId, m.tId);
            Append(mapped.tStart, m.tStart);
            Append(mapped.tEnd, m.tEnd);
            Append(mapped.aStart, m.aStart);
            Append(mapped.aEnd, m.aEnd);
            Append(mapped.revStrand, m.revStrand);
            Append(mapped.nM, m.nM);
            Append(mapped.nMM, m.nMM);
            Append(mapped.mapQV, m.mapQV);
        } else {
            mapped.tId.insert(mapped.tId.end(), n, -1);
            mapped.tStart.insert(mapped.tStart.end(), n, 0xFFFFFFFFu);
            mapped.tEnd.insert(mapped.tEnd.end(), n, 0xFFFFFFFFu);
            mapped.aStart.insert(mapped.aStart.end(), n, 0xFFFFFFFFu);
            mapped.aEnd.insert(mapped.aEnd.end(), n, 0xFFFFFFFFu);
            mapped.revStrand.insert(mapped.revStrand.end(), n, 0);
            mapped.nM.insert(mapped.nM.end(), n, 0);
            mapped.nMM.insert(mapped.nMM.end(), n, 0);
            mapped.mapQV.insert(mapped.mapQV.end(), n, 255);
        }
    }
}

}  // namespace internal

ZqiRawData::ZqiRawData(const DataSet& dataset)
{
    internal::ZqiIndexIo::LoadFromDataSet(*this, dataset);
}

}  // namespace BAM
}  // namespace Zorvik
