#ifndef ZVBAM_TESTS_INDEX_INDEXTESTUTILS_H
#define ZVBAM_TESTS_INDEX_INDEXTESTUTILS_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "index/ZqiRawData.h"

namespace IndexTests {

// A fresh folder under the system temp directory, removed with its content.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> Entries() const;

private:
    std::string path_;
};

// Uncompressed content of a BGZF file, read with htslib.
std::vector<uint8_t> ReadBgzfBytes(const std::string& filename);

// Writes the bytes as a BGZF file.
void WriteBgzfBytes(const std::string& filename, const std::vector<uint8_t>& bytes);

// Little-endian byte builder for expected file images.
class ByteImage
{
public:
    template <typename T>
    ByteImage& Put(T value)
    {
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        for (size_t i = 0; i < sizeof(T); ++i) bytes.push_back(raw[i]);  // x86 host
        return *this;
    }
    ByteImage& PutBytes(const std::string& text)
    {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    std::vector<uint8_t> bytes;
};

// One row of the hand-built test index.
struct Row
{
    int32_t rgId = 0;
    int32_t qStart = 0;
    int32_t qEnd = 0;
    int32_t holeNumber = 0;
    float readQual = 0.0f;
    uint8_t ctxt = 0;
    int32_t tId = -1;
    uint32_t tStart = 0xFFFFFFFFu;
    uint32_t tEnd = 0xFFFFFFFFu;
    uint32_t aStart = 0xFFFFFFFFu;
    uint32_t aEnd = 0xFFFFFFFFu;
    uint32_t nM = 0;
    uint32_t nMM = 0;
    uint8_t mapQV = 255;
    int16_t bcForward = -1;
    int16_t bcReverse = -1;
    int8_t bcQual = -1;
};

// An index with every group filled from the rows.
Zorvik::BAM::ZqiRawData MakeIndex(const std::vector<Row>& rows);

// Runs samtools to turn SAM text into a BAM file; returns the BAM name.
std::string MakeBam(const TempDir& dir, const std::string& name, const std::string& samText);

// Converts tests/data/index/<name>.sam into <dir>/<name>.bam with samtools.
std::string FixtureBam(const TempDir& dir, const std::string& name);

// The fixture's SAM text.
std::string FixtureText(const std::string& name);

// BGZF virtual offset of every record, read straight with htslib.
std::vector<int64_t> RecordOffsets(const std::string& bamFilename);

// Read names of every record, read straight with htslib.
std::vector<std::string> RecordNames(const std::string& bamFilename);

}  // namespace IndexTests

#endif
