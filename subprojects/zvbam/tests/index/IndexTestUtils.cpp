/*
 * Test helpers for the index tests. They provide a self-removing temporary folder, raw reading and
 * writing of BGZF content through htslib, an in-memory index built from hand-written rows, and BAM
 * files made by samtools from SAM text or fixtures. The record walkers open a BAM with htslib and
 * report, for each record, the virtual offset taken just before it is read. Tests can then compare
 * an index's offsets and read names with the file itself.
 */
#include "IndexTestUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <htslib/bgzf.h>
#include <htslib/sam.h>
#include <sstream>

namespace IndexTests {

namespace fs = std::filesystem;

TempDir::TempDir()
{
    // mkdtemp replaces the trailing XXXXXX in place, so the string must be writable and end in
    // exactly those six characters.
    std::string pattern = (fs::temp_directory_path() / "zqi-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error{"mkdtemp failed"};
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Owner rights are given back first, so a test that stripped permissions inside the folder
    // does not block removal. The error_code overloads keep the destructor from throwing.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::vector<std::string> TempDir::Entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator{path_}) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted so that listings compare independently of the directory's own order.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint8_t> ReadBgzfBytes(const std::string& filename)
{
    BGZF* fp = bgzf_open(filename.c_str(), "rb");
    if (!fp) throw std::runtime_error{"cannot open " + filename};
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    ssize_t got = 0;
    // bgzf_read returns the number of bytes read, 0 at end of file and a negative value on error.
    // Either ends the loop, and got tells which one after the handle is closed.
    while ((got = bgzf_read(fp, buffer, sizeof(buffer))) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    bgzf_close(fp);
    if (got < 0) throw std::runtime_error{"read error in " + filename};
    return bytes;
}

void WriteBgzfBytes(const std::string& filename, const std::vector<uint8_t>& bytes)
{
    BGZF* fp = bgzf_open(filename.c_str(), "wb");
    if (!fp) throw std::runtime_error{"cannot create " + filename};
    // An empty vector writes nothing, but the file is still created and closed.
    if (!bytes.empty()) bgzf_write(fp, bytes.data(), bytes.size());
    bgzf_close(fp);
}

Zorvik::BAM::ZqiRawData MakeIndex(const std::vector<Row>& rows)
{
    using namespace Zorvik::BAM;
    ZqiRawData index;
    index.NumReads(static_cast<uint32_t>(rows.size()));
    // Every group is declared present. The mapped and barcode columns get one entry per row even
    // where a Row keeps its unset defaults.
    index.FileSections(MAPPED | BARCODE);
    auto& basic = index.BasicData();
    auto& mapped = index.MappedData();
    auto& barcodes = index.BarcodeData();
    int64_t offset = 0;
    for (const auto& row : rows) {
        basic.rgId.push_back(row.rgId);
        basic.qStart.push_back(row.qStart);
        basic.qEnd.push_back(row.qEnd);
        basic.holeNumber.push_back(row.holeNumber);
        basic.readQual.push_back(row.readQual);
        basic.ctxt_flag.push_back(row.ctxt);
        // Synthetic offsets 0, 100, 200 and so on, one per row; they point at no real BAM record.
        basic.fileOffset.push_back(offset);
        offset += 100;
        mapped.tId.push_back(row.tId);
        mapped.tStart.push_back(row.tStart);
        mapped.tEnd.push_back(row.tEnd);
        mapped.aStart.push_back(row.aStart);
        mapped.aEnd.push_back(row.aEnd);
        mapped.revStrand.push_back(0);
        mapped.nM.push_back(row.nM);
        mapped.nMM.push_back(row.nMM);
        mapped.mapQV.push_back(row.mapQV);
        barcodes.bc_forward.push_back(row.bcForward);
        barcodes.bc_reverse.push_back(row.bcReverse);
        barcodes.bc_qual.push_back(row.bcQual);
    }
    return index;
}

std::string MakeBam(const TempDir& dir, const std::string& name, const std::string& samText)
{
    const std::string samName = dir.File(name + ".sam");
    const std::string bamName = dir.File(name);
    {
        std::ofstream sam{samName};
        sam << samText;
    }
    // --no-PG stops samtools from adding its own @PG line, so the BAM header is exactly the SAM
    // text's. 2>&1 sends samtools' error messages to the test's output.
    const std::string command = std::string{SAMTOOLS_EXECUTABLE} + " view -b --no-PG -o '" +
                                bamName + "' '" + samName + "' 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error{"samtools failed: " + command};
    // Removes the intermediate SAM so only the BAM stays in the folder.
    fs::remove(samName);
    return bamName;
}

std::string FixtureText(const std::string& name)
{
    const std::string path =
        std::string{TAVRIN_SOURCE_DIR} + "/subprojects/zvbam/tests/data/index/" + name + ".sam";
    std::ifstream in{path};
    if (!in) throw std::runtime_error{"missing fixture " + path};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string FixtureBam(const TempDir& dir, const std::string& name)
{
    return MakeBam(dir, name + ".bam", FixtureText(name));
}

namespace {

template <typename Fn>
void ForEachRecord(const std::string& bamFilename, Fn&& fn)
{
    samFile* in = sam_open(bamFilename.c_str(), "r");
    if (!in) throw std::runtime_error{"cannot open " + bamFilename};
    sam_hdr_t* header = sam_hdr_read(in);
    bam1_t* record = bam_init1();
    while (true) {
        // Taken before sam_read1, so it is the virtual offset where this record starts. The read
        // that finds no record ends the loop without calling fn.
        const int64_t offset = bgzf_tell(in->fp.bgzf);
        if (sam_read1(in, header, record) < 0) break;
        fn(offset, record);
    }
    bam_destroy1(record);
    sam_hdr_destroy(header);
    sam_close(in);
}

}  // namespace

std::vector<int64_t> RecordOffsets(const std::string& bamFilename)
{
    std::vector<int64_t> offsets;
    ForEachRecord(bamFilename, [&](int64_t offset, bam1_t*) { offsets.push_back(offset); });
    return offsets;
}

std::vector<std::string> RecordNames(const std::string& bamFilename)
{
    std::vector<std::string> names;
    // The name is copied into a std::string before the next read reuses the record buffer.
    ForEachRecord(bamFilename, [&](int64_t, bam1_t* b) { names.push_back(bam_get_qname(b)); });
    return names;
}

}  // namespace IndexTests
