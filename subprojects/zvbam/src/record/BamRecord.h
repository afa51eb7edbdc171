/*
 * Declares BamRecord and the internal helpers around it. A BamRecord holds the raw record, a copy
 * of its file's header, and two mutable caches: the aligned start and end, and the pulse-to-base
 * map. Core-field getters forward to the raw record; tag setters write through CreateOrEditTag and
 * return *this. Per-base getters take orientation, aligned and clip flags, plus a pulse behavior
 * for pulse-level tags, and lean on the private Fetch and ProcessPerBase members. A reader fills
 * the raw record and then calls InstallReadRecord, which is declared as a friend so it can reach
 * the private state.
 */
#ifndef ZVBAM_RECORD_BAMRECORD_H
#define ZVBAM_RECORD_BAMRECORD_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "header/BamHeader.h"
#include "header/ReadGroupEntry.h"
#include "record/BamRecordImpl.h"
#include "record/BamRecordTag.h"
#include "record/Cigar.h"
#include "record/ClipType.h"
#include "record/Frames.h"
#include "record/Orientation.h"
#include "record/Pulse2BaseCache.h"
#include "record/PulseBehavior.h"
#include "record/QualityValues.h"
#include "record/RecordType.h"
#include "record/ScrapKinds.h"
#include "record/Strand.h"
#include "record/Tag.h"

namespace Zorvik {
namespace BAM {

// The forward declaration lets internal::InstallReadRecord be declared here and then named as a
// friend inside the class.
class BamRecord;

namespace internal {

/// The values of the pulses from the pulse of base `from` to the pulse of
/// base `from + length - 1`, non-base pulses between them included.
template <typename T>
std::vector<T> CutToPulseWindow(const std::vector<T>& values, const Pulse2BaseCache& cache,
                                size_t from, size_t length);
// The overload for string-valued pulse data follows the same window rule as the template above.
std::string CutToPulseWindow(const std::string& values, const Pulse2BaseCache& cache,
                             size_t from, size_t length);

/// Photon values x 10, truncated, low 16 bits.
std::vector<uint16_t> PhotonsToUInt16(const std::vector<float>& photons);

/// Completes a record whose htslib record a reader has just filled: rebuilds
/// the tag map, installs the file's header, resets the cached aligned
/// positions and drops the pulse-to-base cache.
void InstallReadRecord(BamRecord& record, const BamHeader& header);

}  // namespace internal

/// One record of a Zorvik BAM file: the raw record, the header of the file
/// it belongs to and two caches (aligned positions, pulse-to-base map).
///
/// The const getters may fill the caches, so one record is used by one
/// thread at a time.
class BamRecord
{
public:
    // A default record has a default raw record and header, aligned positions at -1 and no
    // pulse-to-base cache.
    BamRecord();
    explicit BamRecord(BamHeader header);
    // Not explicit, so a BamRecordImpl converts to a BamRecord implicitly; the header then stays
    // default.
    BamRecord(BamRecordImpl impl);
    // The copy leaves the pulse-to-base cache behind; the move carries it.
    BamRecord(const BamRecord& other);
    BamRecord(BamRecord&& other) noexcept;
    // Copy assignment drops this record's cache; move assignment takes over the source's cache.
    BamRecord& operator=(const BamRecord& other);
    BamRecord& operator=(BamRecord&& other) noexcept;
    // Virtual, so deleting a derived record through a BamRecord pointer runs the derived
    // destructor.
    virtual ~BamRecord();

    // --- record object and core fields

    BamHeader Header() const;
    /// Installs the header of the file the record belongs to (the reader
    /// does this for every record it fills).
    BamRecord& Header(BamHeader header);

    // Edits through the mutable reference do not reset the cached aligned positions; Map resets
    // them itself after making the same kind of edits.
    BamRecordImpl& Impl();
    const BamRecordImpl& Impl() const;

    // FORWARD unless the raw record's reverse flag is set, whether the record is mapped or not.
    Strand AlignedStrand() const;
    bool IsMapped() const;
    uint8_t MapQuality() const;
    int32_t ReferenceId() const;
    int32_t ReferenceStart() const;
    // Position plus the CIGAR's reference span, at least 1; -1 when the record is unmapped.
    int32_t ReferenceEnd() const;

    // First the = lengths, then the X lengths; M operations count toward neither.
    std::pair<size_t, size_t> NumMatchesAndMismatches() const;
    size_t NumMatches() const;
    size_t NumMismatches() const;
    size_t NumDeletedBases() const;
    size_t NumInsertedBases() const;

    // Always a copy; with exciseAllClips, every S and H operation is removed.
    Cigar CigarData(bool exciseAllClips = false) const;
    std::string FullName() const;

    // Two overloads with the same effect; the const one lets const getters clear the mutable
    // cache.
    void ResetCachedPositions() const;
    void ResetCachedPositions();

    // Sets reference, position, CIGAR, quality and the mapped and strand flags. It expects SEQ and
    // QUAL in native order and reverses them for REVERSE.
    BamRecord& Map(int32_t referenceId, int32_t refStart, Strand strand, const Cigar& cigar,
                   uint8_t mappingQuality);

    // --- read group

    std::string ReadGroupId() const;
    // Writes the RG tag, then resets the aligned positions and calls UpdateName.
    BamRecord& ReadGroupId(const std::string& id);
    ReadGroupEntry ReadGroup() const;
    BamRecord& ReadGroup(const ReadGroupEntry& rg);
    std::string ReadGroupBaseId() const;
    // The hexadecimal number before the first '/' of the base id, wrapped into int32; it throws on
    // a non-hexadecimal id.
    int32_t ReadGroupNumericId() const;
    // From the read group when an RG tag is set, otherwise the first '/'-separated field of the
    // name; it throws when the name gives no field.
    std::string MovieName() const;
    // Comes from the read type of the header's read group, so it depends on the installed header.
    RecordType Type() const;

    // --- record-level tags

    std::pair<int16_t, int16_t> Barcodes() const;
    // Throws for a negative id, before the tag is written.
    BamRecord& Barcodes(const std::pair<int16_t, int16_t>& barcodeIds);
    int16_t BarcodeForward() const;
    int16_t BarcodeReverse() const;
    // 0 when the tag is missing.
    uint8_t BarcodeQuality() const;
    BamRecord& BarcodeQuality(uint8_t quality);
    uint8_t LocalContextFlags() const;
    BamRecord& LocalContextFlags(uint8_t flags);
    // Clamped to [0, 1]; NaN stays NaN.
    float ReadAccuracy() const;
    BamRecord& ReadAccuracy(float accuracy);
    int32_t NumPasses() const;
    BamRecord& NumPasses(int32_t numPasses);
    std::vector<float> SignalToNoise() const;
    BamRecord& SignalToNoise(const std::vector<float>& snr);
    ScrapRegionKind ScrapRegionType() const;
    BamRecord& ScrapRegionType(ScrapRegionKind type);
    // The char overload stores the code as a signed int32, whereas the enum overload stores a
    // uint8_t.
    BamRecord& ScrapRegionType(char type);
    ScrapZmwKind ScrapZmwType() const;
    BamRecord& ScrapZmwType(ScrapZmwKind type);
    BamRecord& ScrapZmwType(char type);

    // --- names and positions

    std::string ReferenceName() const;
    int32_t HoleNumber() const;
    BamRecord& HoleNumber(int32_t holeNumber);
    int32_t QueryStart() const;
    BamRecord& QueryStart(int32_t pos);
    int32_t QueryEnd() const;
    BamRecord& QueryEnd(int32_t pos);
    // These are backed by alignedStart_ and alignedEnd_, which every ResetCachedPositions call
    // sets back to -1.
    int32_t AlignedStart() const;
    int32_t AlignedEnd() const;
    void CalculateAlignedPositions() const;
    // Non-const, and called by the ReadGroupId setter after the RG tag changes.
    void UpdateName();

    // --- presence tests

    bool HasAltLabelQV() const;
    bool HasAltLabelTag() const;
    bool HasBarcodeQuality() const;
    bool HasBarcodes() const;
    bool HasLocalContextFlags() const;
    bool HasDeletionQV() const;
    bool HasDeletionTag() const;
    // This test, like the four others listed in BamRecord.cpp, also rejects a present tag with a
    // null value.
    bool HasHoleNumber() const;
    bool HasInsertionQV() const;
    bool HasIPD() const;
    bool HasLabelQV() const;
    bool HasMergeQV() const;
    bool HasNumPasses() const;
    bool HasPkmean() const;
    bool HasPkmean2() const;
    bool HasPkmid() const;
    bool HasPkmid2() const;
    bool HasPrePulseFrames() const;
    bool HasPulseCall() const;
    bool HasPulseCallWidth() const;
    bool HasPulseExclusion() const;
    bool HasPulseMergeQV() const;
    bool HasPulseWidth() const;
    bool HasQueryEnd() const;
    bool HasQueryStart() const;
    bool HasReadAccuracy() const;
    bool HasScrapRegionType() const;
    bool HasScrapZmwType() const;
    bool HasSignalToNoise() const;
    bool HasStartFrame() const;
    bool HasSubstitutionQV() const;
    bool HasSubstitutionTag() const;

    // --- per-base data: (orientation, aligned, exciseSoftClips[, pulseBehavior])

    std::string Sequence(Orientation orientation = Orientation::NATIVE, bool aligned = false,
                         bool exciseSoftClips = false) const;
    QualityValues Qualities(Orientation orientation = Orientation::NATIVE, bool aligned = false,
                            bool exciseSoftClips = false) const;

    // Base-level getters take no pulse behavior; the pulse-level ones below add it, with ALL as
    // the default.
    std::string DeletionTag(Orientation orientation = Orientation::NATIVE, bool aligned = false,
                            bool exciseSoftClips = false) const;
    BamRecord& DeletionTag(const std::string& tags);
    std::string SubstitutionTag(Orientation orientation = Orientation::NATIVE,
                                bool aligned = false, bool exciseSoftClips = false) const;
    BamRecord& SubstitutionTag(const std::string& tags);
    std::string AltLabelTag(Orientation orientation = Orientation::NATIVE, bool aligned = false,
                            bool exciseSoftClips = false,
                            PulseBehavior pulseBehavior = PulseBehavior::ALL) const;
    BamRecord& AltLabelTag(const std::string& tags);
    std::string PulseCall(Orientation orientation = Orientation::NATIVE, bool aligned = false,
                          bool exciseSoftClips = false,
                          PulseBehavior pulseBehavior = PulseBehavior::ALL) const;
    BamRecord& PulseCall(const std::string& tags);

    QualityValues DeletionQV(Orientation orientation = Orientation::NATIVE, bool aligned = false,
                             bool exciseSoftClips = false) const;
    BamRecord& DeletionQV(const QualityValues& qualities);
    QualityValues InsertionQV(Orientation orientation = Orientation::NATIVE,
                              bool aligned = false, bool exciseSoftClips = false) const;
    BamRecord& InsertionQV(const QualityValues& qualities);
    QualityValues MergeQV(Orientation orientation = Orientation::NATIVE, bool aligned = false,
                          bool exciseSoftClips = false) const;
    BamRecord& MergeQV(const QualityValues& qualities);
    QualityValues SubstitutionQV(Orientation orientation = Orientation::NATIVE,
                                 bool aligned = false, bool exciseSoftClips = false) const;
    BamRecord& SubstitutionQV(const QualityValues& qualities);
    QualityValues AltLabelQV(Orientation orientation = Orientation::NATIVE, bool aligned = false,
                             bool exciseSoftClips = false,
                             PulseBehavior pulseBehavior = PulseBehavior::ALL) const;
    BamRecord& AltLabelQV(const QualityValues& qualities);
    QualityValues LabelQV(Orientation orientation = Orientation::NATIVE, bool aligned = false,
                          bool exciseSoftClips = false,
                          PulseBehavior pulseBehavior = PulseBehavior::ALL) const;
    BamRecord& LabelQV(const QualityValues& qualities);
    QualityValues PulseMergeQV(Orientation orientation = Orientation::NATIVE,
                               bool aligned = false, bool exciseSoftClips = false,
                               PulseBehavior pulseBehavior = PulseBehavior::ALL) const;
    BamRecord& PulseMergeQV(const QualityValues& qualities);

    // IPD takes the per-base flags; IPDRaw takes only an orientation. Both setters also take the
    // frame encoding to store.
    Frames IPD(Orientation orientation = Orientation::NATIVE, bool aligned = false,
               bool exciseSoftClips = false) const;
    BamRecord& IPD(const Frames& frames, FrameEncodingType encoding);
    Frames IPDRaw(Orientation orientation = Orientation::NATIVE) const;
    Frames PulseWidth(Orientation orientation = Orientation::NATIVE, bool aligned = false,
                      bool exciseSoftClips = false) const;
    BamRecord& PulseWidth(const Frames& frames, FrameEncodingType encoding);
    Frames PulseWidthRaw(Orientation orientation = Orientation::NATIVE) const;
    Frames PrePulseFrames(Orientation orientation = Orientation::NATIVE, bool aligned = false,
                          bool exciseSoftClips = false,
                          PulseBehavior pulseBehavior = PulseBehavior::ALL) const;
    // Pulse-level frames take a pulse behavior like the other pulse tags.
    BamRecord& PrePulseFrames(const Frames& frames, FrameEncodingType encoding);
    Frames PulseCallWidth(Orientation orientation = Orientation::NATIVE, bool aligned = false,
                          bool exciseSoftClips = false,
                          PulseBehavior pulseBehavior = PulseBehavior::ALL) const;
    BamRecord& PulseCallWidth(const Frames& frames, FrameEncodingType encoding);

    std::vector<float> Pkmean(Orientation orientation = Orientation::NATIVE, bool aligned = false,
                              bool exciseSoftClips = false,
                              PulseBehavior pulseBehavior = PulseBehavior::ALL) const;
    BamRecord& Pkmean(const std::vector<float>& photons);
    // Takes already encoded values. PhotonsToUInt16 gives that encoding: 12.37 becomes 123, and
    // 7000.0 becomes 70000 and keeps its low 16 bits, 4464.
    BamRecord& Pkmean(const std::vector<uint16_t>& encodedPhotons);
    std::vector<float> Pkmid(Orientation orientation = Orientation::NATIVE, bool aligned = false,
                             bool exciseSoftClips = false,
                             PulseBehavior pulseBehavior = PulseBehavior::ALL) const;
    BamRecord& Pkmid(const std::vector<float>& photons);
    BamRecord& Pkmid(const std::vector<uint16_t>& encodedPhotons);
    std::vector<float> Pkmean2(Orientation orientation = Orientation::NATIVE,
                               bool aligned = false, bool exciseSoftClips = false,
                               PulseBehavior pulseBehavior = PulseBehavior::ALL) const;
    BamRecord& Pkmean2(const std::vector<float>& photons);
    BamRecord& Pkmean2(const std::vector<uint16_t>& encodedPhotons);
    std::vector<float> Pkmid2(Orientation orientation = Orientation::NATIVE, bool aligned = false,
                              bool exciseSoftClips = false,
                              PulseBehavior pulseBehavior = PulseBehavior::ALL) const;
    BamRecord& Pkmid2(const std::vector<float>& photons);
    BamRecord& Pkmid2(const std::vector<uint16_t>& encodedPhotons);

    std::vector<uint32_t> StartFrame(Orientation orientation = Orientation::NATIVE,
                                     bool aligned = false, bool exciseSoftClips = false,
                                     PulseBehavior pulseBehavior = PulseBehavior::ALL) const;
    // Start frames are stored as plain uint32 values, with no frame encoding to choose.
    BamRecord& StartFrame(const std::vector<uint32_t>& startFrame);
    std::vector<uint8_t> PulseExclusionReason(
        Orientation orientation = Orientation::NATIVE, bool aligned = false,
        bool exciseSoftClips = false, PulseBehavior pulseBehavior = PulseBehavior::ALL) const;
    // Exclusion reasons are one byte each.
    BamRecord& PulseExclusionReason(const std::vector<uint8_t>& reasons);

    /// Builds the pulse-to-base cache when the record has none, or when the
    /// one it has was built from other record data.
    void CalculatePulse2BaseCache() const;

    // --- clipping

    BamRecord& Clip(ClipType clipType, int32_t start, int32_t end);
    // The clip calls take start and end coordinates; ClipFields and ClipTags below take a start
    // and a length instead.
    BamRecord& ClipToQuery(int32_t start, int32_t end);
    BamRecord& ClipToReference(int32_t start, int32_t end);
    BamRecord& ClipToReferenceForward(int32_t start, int32_t end);
    BamRecord& ClipToReferenceReverse(int32_t start, int32_t end);
    // A bool selects the strand here, where the two calls above name it.
    BamRecord& ClipToReferenceOnStrand(int32_t start, int32_t end, bool reverse);
    void ClipFields(size_t clipFrom, size_t clipLength);
    void ClipTags(size_t clipFrom, size_t clipLength);

    /// Edits the tag when the raw record has it, else adds it.
    static BamRecordImpl& CreateOrEditTag(BamRecordTag tag, const Tag& value,
                                          BamRecordImpl& impl);

private:
    // The only non-member with access to the private fields and caches.
    friend void internal::InstallReadRecord(BamRecord& record, const BamHeader& header);

    // The Raw fetchers take only a tag, with no orientation, alignment or clipping.
    std::string FetchBasesRaw(BamRecordTag tag) const;
    QualityValues FetchQualitiesRaw(BamRecordTag tag) const;
    Frames FetchFramesRaw(BamRecordTag tag) const;
    std::vector<float> FetchPhotonsRaw(BamRecordTag tag) const;
    std::vector<uint8_t> FetchUInt8sRaw(BamRecordTag tag) const;
    std::vector<uint32_t> FetchUInt32sRaw(BamRecordTag tag) const;

    // These fetchers take the full set of per-base options that the public getters pass down.
    std::string FetchBases(BamRecordTag tag, Orientation orientation, bool aligned,
                           bool exciseSoftClips, PulseBehavior pulseBehavior) const;
    QualityValues FetchQualities(BamRecordTag tag, Orientation orientation, bool aligned,
                                 bool exciseSoftClips, PulseBehavior pulseBehavior) const;
    Frames FetchFrames(BamRecordTag tag, Orientation orientation, bool aligned,
                       bool exciseSoftClips, PulseBehavior pulseBehavior) const;
    std::vector<float> FetchPhotons(BamRecordTag tag, Orientation orientation, bool aligned,
                                    bool exciseSoftClips, PulseBehavior pulseBehavior) const;
    std::vector<uint8_t> FetchUInt8s(BamRecordTag tag, Orientation orientation, bool aligned,
                                     bool exciseSoftClips, PulseBehavior pulseBehavior) const;
    std::vector<uint32_t> FetchUInt32s(BamRecordTag tag, Orientation orientation, bool aligned,
                                       bool exciseSoftClips, PulseBehavior pulseBehavior) const;

    // It receives both the orientation the data is in and the one asked for, plus whether the data
    // are bases.
    template <typename T>
    T ProcessPerBase(T data, BamRecordTag tag, bool isBases, Orientation current,
                     Orientation orientation, bool aligned, bool exciseSoftClips,
                     PulseBehavior pulseBehavior) const;

    // Takes only a tag and an orientation.
    Frames FetchFramesRawNoDecode(BamRecordTag tag, Orientation orientation) const;
    // Both setters store per-tag data, frames with an explicit encoding and photons already
    // encoded.
    BamRecord& SetFrames(BamRecordTag tag, const Frames& frames, FrameEncodingType encoding);
    BamRecord& SetPhotons(BamRecordTag tag, const std::vector<uint16_t>& encodedPhotons);
    // True only for a tag that is present and whose value is not null.
    bool HasNonEmptyTag(BamRecordTag tag) const;
    // All three results come back through reference parameters.
    void QueryExtent(int32_t& length, int32_t& qStart, int32_t& qEnd) const;
    void DropPulse2BaseCache();

    // The raw record; every getter and setter of core fields and tags goes through it.
    BamRecordImpl impl_;
    // Held by value; Header() returns a copy and Header(...) replaces it.
    BamHeader header_;
    // Mutable so that const getters can fill it; -1 means not computed.
    mutable int32_t alignedStart_ = -1;
    mutable int32_t alignedEnd_ = -1;
    // Null when no pulse-to-base map has been built, and set back to null when the raw data behind
    // it is replaced by copy assignment or InstallReadRecord.
    mutable std::unique_ptr<internal::Pulse2BaseCache> p2bCache_;
};

}  // namespace BAM
}  // namespace Zorvik

#endif
