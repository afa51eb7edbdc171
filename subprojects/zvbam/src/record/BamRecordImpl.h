#ifndef ZVBAM_RECORD_BAMRECORDIMPL_H
#define ZVBAM_RECORD_BAMRECORDIMPL_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <htslib/sam.h>

#include "record/BamRecordTag.h"
#include "record/Cigar.h"
#include "record/QualityValues.h"
#include "record/Tag.h"
#include "record/TagCollection.h"

namespace Zorvik {
namespace BAM {

namespace internal {

struct HtslibRecordDeleter
{
    void operator()(bam1_t* b) const;
};

}  // namespace internal

/// The raw record: one htslib record with an index from tag name to the
/// place of the tag in the record's tag block.
///
/// Record data may come straight from a file, so every reader checks the
/// record's lengths and throws std::runtime_error on a malformed record
/// rather than reading out of bounds.
class BamRecordImpl
{
public:
    /// Longest read name a record can hold.
    static constexpr size_t MaxNameLength = 250;

    BamRecordImpl();
    /// A copy of an htslib record (the map is built on first lookup).
    explicit BamRecordImpl(const bam1_t* rawRecord);
    BamRecordImpl(const BamRecordImpl& other);
    BamRecordImpl(BamRecordImpl&& other) noexcept;
    BamRecordImpl& operator=(const BamRecordImpl& other);
    BamRecordImpl& operator=(BamRecordImpl&& other) noexcept;
    virtual ~BamRecordImpl();

    // Core fields. Positions are 32-bit as in the BAM file format.
    uint32_t Bin() const;
    BamRecordImpl& Bin(uint32_t bin);
    uint32_t Flag() const;
    BamRecordImpl& Flag(uint32_t flag);
    int32_t InsertSize() const;
    BamRecordImpl& InsertSize(int32_t iSize);
    uint8_t MapQuality() const;
    BamRecordImpl& MapQuality(uint8_t mapQuality);
    int32_t MatePosition() const;
    BamRecordImpl& MatePosition(int32_t pos);
    int32_t MateReferenceId() const;
    BamRecordImpl& MateReferenceId(int32_t id);
    int32_t Position() const;
    BamRecordImpl& Position(int32_t pos);
    int32_t ReferenceId() const;
    BamRecordImpl& ReferenceId(int32_t id);

    bool IsMapped() const;
    BamRecordImpl& SetMapped(bool ok);
    bool IsReverseStrand() const;
    BamRecordImpl& SetReverseStrand(bool ok);

    // Read name
    std::string Name() const;
    /// Refuses names longer than MaxNameLength.
    BamRecordImpl& Name(const std::string& name);

    // Sequence and qualities
    int32_t SequenceLength() const;
    std::string Sequence() const;
    QualityValues Qualities() const;
    BamRecordImpl& SetSequenceAndQualities(const std::string& sequence,
                                           const std::string& qualities = std::string{});
    BamRecordImpl& SetSequenceAndQualities(const char* sequence, size_t sequenceLength,
                                           const char* qualities = nullptr);
    BamRecordImpl& SetPreencodedSequenceAndQualities(const char* encodedSequence,
                                                     size_t rawSequenceLength,
                                                     const char* qualities = nullptr);

    // CIGAR
    Cigar CigarData() const;
    BamRecordImpl& CigarData(const Cigar& cigar);
    BamRecordImpl& CigarData(const std::string& cigarString);
    /// Reference bases covered by the stored CIGAR (M, D, N, = and X),
    /// read from the packed operations without building them.
    int64_t CigarReferenceLength() const;

    // Tags
    TagCollection Tags() const;
    BamRecordImpl& Tags(const TagCollection& tags);
    int32_t TagOffset(const std::string& tagName) const;

    bool HasTag(const std::string& tagName) const;
    bool HasTag(BamRecordTag tag) const;
    Tag TagValue(const std::string& tagName) const;
    Tag TagValue(BamRecordTag tag) const;
    bool AddTag(const std::string& tagName, const Tag& value);
    bool AddTag(BamRecordTag tag, const Tag& value);
    bool AddTag(const std::string& tagName, const Tag& value, TagModifier additionalModifier);
    bool AddTag(BamRecordTag tag, const Tag& value, TagModifier additionalModifier);
    bool EditTag(const std::string& tagName, const Tag& newValue);
    bool EditTag(BamRecordTag tag, const Tag& newValue);
    bool EditTag(const std::string& tagName, const Tag& newValue,
                 TagModifier additionalModifier);
    bool EditTag(BamRecordTag tag, const Tag& newValue, TagModifier additionalModifier);
    bool RemoveTag(const std::string& tagName);
    bool RemoveTag(BamRecordTag tag);

    /// Rebuilds the tag map from the tag block. The BAM reader calls this
    /// after every record it reads into the htslib record.
    void UpdateTagMap() const;

    /// Changes whenever the tag block may have changed (every map rebuild,
    /// every assignment); caches derived from tags compare against it.
    uint64_t DataGeneration() const;

    /// The htslib record, shared with readers and writers.
    std::shared_ptr<bam1_t> RawData() const;

private:
    struct Layout
    {
        size_t cigar;
        size_t seq;
        size_t qual;
        size_t tags;
        size_t end;
    };

    void InitializeData();
    void MaybeReallocData();
    void SetCigarOps(const Cigar& cigar);
    void StorePackedCigar(const std::vector<uint32_t>& packed);
    void ResizePart(size_t partOffset, size_t oldSize, size_t newSize);
    Layout CheckedLayout() const;
    bool TagNameIsValid(const std::string& name) const;

    std::shared_ptr<bam1_t> d_;
    mutable std::map<uint16_t, int32_t> tagOffsets_;
    mutable uint64_t generation_ = 0;
};

}  // namespace BAM
}  // namespace Zorvik

#endif
