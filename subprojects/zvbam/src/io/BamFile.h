#ifndef ZVBAM_IO_BAMFILE_H
#define ZVBAM_IO_BAMFILE_H

#include <cstdint>
#include <memory>
#include <string>

#include "header/BamHeader.h"

namespace Zorvik {
namespace BAM {

namespace internal {
class BamFilePrivate;
}

/// A validated BAM file on disk: its name, parsed header and the virtual
/// offset of its first record. It holds no open handle; every reader opens
/// the file anew, so "-" (a stream that cannot be reopened) is refused.
class BamFile
{
public:
    explicit BamFile(std::string filename);
    BamFile(const BamFile& other);
    BamFile(BamFile&& other) noexcept;
    BamFile& operator=(const BamFile& other);
    BamFile& operator=(BamFile&& other) noexcept;
    ~BamFile();

    const std::string& Filename() const;
    const BamHeader& Header() const;
    int64_t FirstRecordOffset() const;
    /// True when the header carries a zq version.
    bool IsZorvikBam() const;

    int32_t ReferenceIndex(const std::string& name) const;
    bool HasReference(const std::string& name) const;
    std::string ReferenceName(int32_t id) const;
    uint32_t ReferenceLength(int32_t id) const;
    uint32_t ReferenceLength(const std::string& name) const;

    std::string ZqiFilename() const;
    bool HasZqiFile() const;
    /// Writes the .zqi index of this file (defined by the index layer).
    void BuildZqiFile() const;
    void EnsureZqiFile() const;
    bool ZqiFileIsCurrent() const;

    std::string BaiFilename() const;
    bool HasBaiFile() const;
    void BuildBaiFile() const;
    void EnsureBaiFile() const;
    bool BaiFileIsCurrent() const;

    bool HasEofBlock() const;

private:
    std::unique_ptr<internal::BamFilePrivate> d_;
};

}  // namespace BAM
}  // namespace Zorvik

#endif
