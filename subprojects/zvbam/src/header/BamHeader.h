#ifndef ZVBAM_HEADER_BAMHEADER_H
#define ZVBAM_HEADER_BAMHEADER_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <htslib/sam.h>

#include "header/FormatVersion.h"
#include "header/HeaderText.h"
#include "header/ProgramEntry.h"
#include "header/ReadGroupEntry.h"
#include "header/SequenceEntry.h"

namespace Zorvik {
namespace BAM {

namespace internal {

struct BamHeaderPrivate
{
    std::string version;
    std::string zqBamVersion;
    std::string sortOrder;
    std::map<std::string, ReadGroupEntry> readGroups;
    std::map<std::string, ProgramEntry> programs;
    std::vector<std::string> comments;
    std::vector<SequenceEntry> sequences;
    std::map<std::string, int32_t> sequenceIndex;
};

struct HtslibHeaderDeleter
{
    void operator()(bam_hdr_t* hdr) const;
};

}  // namespace internal

/// The SAM header of a BAM file. Copies share one data object (a change made
/// through one copy is seen by all); Clone makes an independent copy.
class BamHeader
{
public:
    static BamHeader ParseSamText(const std::string& samText);

    BamHeader();
    BamHeader(const BamHeader&) = default;
    BamHeader& operator=(const BamHeader&) = default;
    // A move shares the data too, so that no handle is ever left without
    // data (a moved-from header is still a usable header).
    BamHeader(BamHeader&& other) noexcept;
    BamHeader& operator=(BamHeader&& other) noexcept;
    ~BamHeader() = default;

    BamHeader Clone() const;
    /// Folds another header into this one: read groups and programs this
    /// header lacks are added, comments appended. Refused (std::runtime_error,
    /// both headers unchanged) for different sort orders, a zq version older
    /// than the minimum on either side, or - when this header is sorted by
    /// coordinate - a different @SQ list.
    BamHeader& Merge(const BamHeader& other);
    BamHeader& operator+=(const BamHeader& other);

    std::string ToSamText() const;

    // @HD
    const std::string& Version() const;
    const std::string& ZqBamVersion() const;
    const std::string& SortOrder() const;
    BamHeader& Version(std::string version);
    BamHeader& SortOrder(std::string sortOrder);
    BamHeader& SetZqBamVersion(const std::string& version);

    // @RG
    ReadGroupEntry FindReadGroup(const std::string& id) const;
    bool HasReadGroup(const std::string& id) const;
    std::vector<ReadGroupEntry> ReadGroupList() const;
    std::vector<std::string> ReadGroupIds() const;
    BamHeader& AddReadGroupEntry(ReadGroupEntry entry);
    BamHeader& SetReadGroupList(std::vector<ReadGroupEntry> entries);

    // @PG
    ProgramEntry FindProgram(const std::string& id) const;
    bool HasProgram(const std::string& id) const;
    std::vector<ProgramEntry> ProgramList() const;
    std::vector<std::string> ProgramIds() const;
    BamHeader& AddProgramEntry(ProgramEntry entry);
    BamHeader& SetProgramList(const std::vector<ProgramEntry>& entries);

    // @SQ
    const std::vector<SequenceEntry>& Sequences() const;
    int32_t SequenceIndex(const std::string& name) const;
    bool HasSequence(const std::string& name) const;
    SequenceEntry FindSequence(const std::string& name) const;
    std::vector<std::string> SequenceNames() const;
    BamHeader& AddSequenceEntry(SequenceEntry entry);
    BamHeader& SetSequenceList(std::vector<SequenceEntry> entries);
    BamHeader& ClearSequences();

    // @CO
    const std::vector<std::string>& Comments() const;
    BamHeader& AddComment(std::string comment);
    BamHeader& SetComments(std::vector<std::string> comments);

private:
    explicit BamHeader(std::shared_ptr<internal::BamHeaderPrivate> d);
    std::shared_ptr<internal::BamHeaderPrivate> d_;
};

/// A BamHeader from htslib's header (not taken over).
BamHeader BamHeaderFromHtslib(const bam_hdr_t* hdr);

/// A new htslib header built from the header's text. Throws
/// std::runtime_error naming the problem when htslib refuses the text.
std::shared_ptr<bam_hdr_t> HtslibHeaderFromBamHeader(const BamHeader& header);

}  // namespace BAM
}  // namespace Zorvik

#endif
