/*
 * Implements BamRecord. Core-field getters forward to the raw record impl_, tag getters read typed
 * values from its tags, and setters write tags through CreateOrEditTag and return the record so
 * calls chain. Two mutable caches sit beside the raw data. The aligned start and end are reset to
 * -1 by each change here that can move them (Map, ReadGroupId, InstallReadRecord). The
 * pulse-to-base map is left empty by copies and carried over by moves. Read-group queries look up
 * the RG tag's entry in the header the record holds.
 */
#include "record/BamRecord.h"

#include <algorithm>
#include <stdexcept>

#include <boost/numeric/conversion/cast.hpp>

#include "record/BamRecordTags.h"
#include "record/SequenceUtils.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace BAM {

// --- construction

BamRecord::BamRecord() = default;

// Only the header is set; impl_ stays default and both caches start empty.
BamRecord::BamRecord(BamHeader header) : header_{std::move(header)} {}

// The header stays default-constructed, so ReadGroup lookups use that header until Header(...)
// installs the file's own.
BamRecord::BamRecord(BamRecordImpl impl) : impl_{std::move(impl)} {}

// p2bCache_ is not copied, so the copy starts without one; CalculatePulse2BaseCache builds it
// again when it is needed.
BamRecord::BamRecord(const BamRecord& other)
    : impl_{other.impl_},
      header_{other.header_},
      alignedStart_{other.alignedStart_},
      alignedEnd_{other.alignedEnd_}
{}

// Unlike the copy, the move hands over the pulse-to-base cache, which still belongs to the raw
// record moved along with it.
BamRecord::BamRecord(BamRecord&& other) noexcept
    : impl_{std::move(other.impl_)},
      header_{std::move(other.header_)},
      alignedStart_{other.alignedStart_},
      alignedEnd_{other.alignedEnd_},
      p2bCache_{std::move(other.p2bCache_)}
{}

BamRecord& BamRecord::operator=(const BamRecord& other)
{
    if (this == &other) return *this;
    impl_ = other.impl_;
    header_ = other.header_;
    alignedStart_ = other.alignedStart_;
    alignedEnd_ = other.alignedEnd_;
    // The old cache was built from the data just replaced, so it is dropped rather than kept.
    p2bCache_.reset();
    return *this;
}

BamRecord& BamRecord::operator=(BamRecord&& other) noexcept
{
    if (this == &other) return *this;
    impl_ = std::move(other.impl_);
    header_ = std::move(other.header_);
    alignedStart_ = other.alignedStart_;
    alignedEnd_ = other.alignedEnd_;
    // The moved cache arrives with the moved raw record, so it still matches it.
    p2bCache_ = std::move(other.p2bCache_);
    return *this;
}

BamRecord::~BamRecord() = default;

// --- core fields

BamHeader BamRecord::Header() const { return header_; }

BamRecord& BamRecord::Header(BamHeader header)
{
    header_ = std::move(header);
    return *this;
}

BamRecordImpl& BamRecord::Impl() { return impl_; }

const BamRecordImpl& BamRecord::Impl() const { return impl_; }

Strand BamRecord::AlignedStrand() const
{
    // Reads only the reverse flag, so an unmapped record still reports a strand.
    return impl_.IsReverseStrand() ? Strand::REVERSE : Strand::FORWARD;
}

bool BamRecord::IsMapped() const { return impl_.IsMapped(); }

uint8_t BamRecord::MapQuality() const { return impl_.MapQuality(); }

int32_t BamRecord::ReferenceId() const { return impl_.ReferenceId(); }

int32_t BamRecord::ReferenceStart() const { return impl_.Position(); }

int32_t BamRecord::ReferenceEnd() const
{
    // An unmapped record has no end: -1, whatever position is stored.
    if (!impl_.IsMapped()) return -1;
    // As htslib computes the end: the reference span of the stored CIGAR,
    // and one base when the CIGAR covers no reference base.
    int64_t span = impl_.CigarReferenceLength();
    if (span == 0) span = 1;
    // The sum is formed in 64 bits and narrowed on return. Position 100 with a span of 17 gives
    // 117; a span of 0 becomes 1 and gives 101.
    return static_cast<int32_t>(impl_.Position() + span);
}

std::pair<size_t, size_t> BamRecord::NumMatchesAndMismatches() const
{
    std::pair<size_t, size_t> result{0, 0};
    // Only = and X operations count; M operations add to neither side. 5=1X3=2I gives (8, 1).
    for (const auto& op : impl_.CigarData()) {
        if (op.Type() == CigarOperationType::SEQUENCE_MATCH)
            result.first += op.Length();
        else if (op.Type() == CigarOperationType::SEQUENCE_MISMATCH)
            result.second += op.Length();
    }
    return result;
}

// Each of these two walks the whole CIGAR again; call NumMatchesAndMismatches once when both
// counts are needed.
size_t BamRecord::NumMatches() const { return NumMatchesAndMismatches().first; }

size_t BamRecord::NumMismatches() const { return NumMatchesAndMismatches().second; }

size_t BamRecord::NumDeletedBases() const
{
    size_t count = 0;
    // Sums only D lengths, so 2D3M1D gives 3; N operations are not counted.
    for (const auto& op : impl_.CigarData())
        if (op.Type() == CigarOperationType::DELETION) count += op.Length();
    return count;
}

size_t BamRecord::NumInsertedBases() const
{
    size_t count = 0;
    for (const auto& op : impl_.CigarData())
        if (op.Type() == CigarOperationType::INSERTION) count += op.Length();
    return count;
}

Cigar BamRecord::CigarData(bool exciseAllClips) const
{
    // Works on a copy, so the stored CIGAR is unchanged. With exciseAllClips, 3S10M2H becomes 10M;
    // clips in the middle would go too, and no other operation is removed.
    auto cigar = impl_.CigarData();
    if (exciseAllClips) {
        cigar.erase(std::remove_if(cigar.begin(), cigar.end(),
                                   [](const CigarOperation& op) {
                                       return op.Type() == CigarOperationType::SOFT_CLIP ||
                                              op.Type() == CigarOperationType::HARD_CLIP;
                                   }),
                    cigar.end());
    }
    return cigar;
}

std::string BamRecord::FullName() const { return impl_.Name(); }

void BamRecord::ResetCachedPositions() const
{
    // -1 is also the value a fresh record starts with, and it marks the aligned positions as not
    // yet computed. This const overload lets const code clear the mutable cache.
    alignedStart_ = -1;
    alignedEnd_ = -1;
}

void BamRecord::ResetCachedPositions()
{
    alignedStart_ = -1;
    alignedEnd_ = -1;
}

BamRecord& BamRecord::Map(int32_t referenceId, int32_t refStart, Strand strand,
                          const Cigar& cigar, uint8_t mappingQuality)
{
    // The core fields and flags are written first; the flag set on the next line is what
    // AlignedStrand reports afterwards.
    impl_.ReferenceId(referenceId);
    impl_.Position(refStart);
    impl_.CigarData(cigar);
    impl_.MapQuality(mappingQuality);
    impl_.SetMapped(true);
    impl_.SetReverseStrand(strand == Strand::REVERSE);

    // SEQ and QUAL are taken to be in native order on entry and are stored
    // in genomic order.
    if (strand == Strand::REVERSE) {
        // For a reverse strand, qualities q0..q4 come out as q4..q0, and the sequence is
        // reverse-complemented. Calling Map with REVERSE again flips both once more.
        auto sequence = impl_.Sequence();
        internal::ReverseComplement(sequence);
        auto qualities = impl_.Qualities();
        std::reverse(qualities.begin(), qualities.end());
        // Sequence and qualities are written back in one call, the qualities in their FASTQ text
        // form.
        impl_.SetSequenceAndQualities(sequence, qualities.Fastq());
    }
    // Mapping changes position and CIGAR, so cached aligned positions would be stale.
    ResetCachedPositions();
    return *this;
}

// --- read group

std::string BamRecord::ReadGroupId() const
{
    const auto value = impl_.TagValue(BamRecordTag::READ_GROUP);
    // A record without an RG value gives an empty id; boost::get throws boost::bad_get when the
    // stored value is not a string.
    if (value.IsNull()) return {};
    return boost::get<std::string>(value.Data());
}

BamRecord& BamRecord::ReadGroupId(const std::string& id)
{
    // The tag is written before the reset and UpdateName, so both of them see the new id.
    CreateOrEditTag(BamRecordTag::READ_GROUP, Tag{id}, impl_);
    // The read type decides where the aligned positions are counted from.
    ResetCachedPositions();
    UpdateName();
    return *this;
}

// The lookup runs in the header this record holds, so the result depends on which header was
// installed.
ReadGroupEntry BamRecord::ReadGroup() const { return header_.FindReadGroup(ReadGroupId()); }

BamRecord& BamRecord::ReadGroup(const ReadGroupEntry& rg) { return ReadGroupId(rg.Id()); }

std::string BamRecord::ReadGroupBaseId() const { return ReadGroup().BaseId(); }

int32_t BamRecord::ReadGroupNumericId() const
{
    const auto baseId = ReadGroupBaseId();
    const auto slash = baseId.find('/');
    // Takes the text before the first '/' (the whole id when there is none) as hexadecimal.
    // "ffffffff" gives 4294967295, which the cast through uint32_t turns into -1. std::stoul
    // throws std::invalid_argument when no hex digit leads and std::out_of_range beyond unsigned
    // long.
    const auto number = std::stoul(baseId.substr(0, slash), nullptr, 16);
    return static_cast<int32_t>(static_cast<uint32_t>(number));
}

std::string BamRecord::MovieName() const
{
    const auto rgId = ReadGroupId();
    // With an RG id, the movie name comes from the header's read group, and the record name is not
    // consulted.
    if (!rgId.empty()) return ReadGroup().MovieName();
    const auto name = FullName();
    // Without one, the name is cut at '/' and its first field is taken: "m1/42/0_10" gives "m1".
    const auto fields = internal::Split(name, '/');
    if (fields.empty()) {
        throw std::runtime_error{"BAM record has invalid name: '" + Utility::BoundedText(name) +
                                 "'"};
    }
    return fields.front();
}

RecordType BamRecord::Type() const
{
    // The read type is a string in the header's read group; RecordTypeFromName turns it into the
    // enum.
    return internal::RecordTypeFromName(ReadGroup().ReadType());
}

// --- record-level tags

std::pair<int16_t, int16_t> BamRecord::Barcodes() const
{
    const auto value = impl_.TagValue(BamRecordTag::BARCODES);
    // A missing tag throws here instead of giving a default, unlike BarcodeQuality.
    if (value.IsNull())
        throw std::runtime_error{"barcode tag (bc) was requested but is missing"};
    // Type and size are checked before any element is read, so ids[0] and ids[1] exist below.
    if (value.Type() != TagType::UINT16_ARRAY ||
        boost::get<std::vector<uint16_t>>(value.Data()).size() != 2)
        throw std::runtime_error{
            "barcode tag (bc) is malformed: should be a uint16_t array of size==2."};
    const auto& ids = boost::get<std::vector<uint16_t>>(value.Data());
    // boost::numeric_cast throws for an id above 32767, so a stored 40000 makes the getter throw.
    return {boost::numeric_cast<int16_t>(ids[0]), boost::numeric_cast<int16_t>(ids[1])};
}

BamRecord& BamRecord::Barcodes(const std::pair<int16_t, int16_t>& barcodeIds)
{
    // Both ids are converted before the tag is touched, so a negative id such as (-1, 5) throws
    // and leaves the record unchanged.
    const auto forward = boost::numeric_cast<uint16_t>(barcodeIds.first);
    const auto reverse = boost::numeric_cast<uint16_t>(barcodeIds.second);
    CreateOrEditTag(BamRecordTag::BARCODES, Tag{std::vector<uint16_t>{forward, reverse}}, impl_);
    return *this;
}

int16_t BamRecord::BarcodeForward() const { return Barcodes().first; }

int16_t BamRecord::BarcodeReverse() const { return Barcodes().second; }

uint8_t BamRecord::BarcodeQuality() const
{
    const auto value = impl_.TagValue(BamRecordTag::BARCODE_QUALITY);
    // A missing barcode-quality tag reads as 0.
    if (value.IsNull()) return 0;
    return value.ToUInt8();
}

BamRecord& BamRecord::BarcodeQuality(uint8_t quality)
{
    CreateOrEditTag(BamRecordTag::BARCODE_QUALITY, Tag{quality}, impl_);
    return *this;
}

uint8_t BamRecord::LocalContextFlags() const
{
    // There is no presence test here, unlike BarcodeQuality; the result is whatever ToUInt8 gives
    // for the value TagValue returns.
    return impl_.TagValue(BamRecordTag::CONTEXT_FLAGS).ToUInt8();
}

BamRecord& BamRecord::LocalContextFlags(uint8_t flags)
{
    CreateOrEditTag(BamRecordTag::CONTEXT_FLAGS, Tag{flags}, impl_);
    return *this;
}

float BamRecord::ReadAccuracy() const
{
    const auto value = impl_.TagValue(BamRecordTag::READ_ACCURACY);
    // boost::get throws boost::bad_get when the stored value is not a float.
    const float accuracy = boost::get<float>(value.Data());
    // NaN is neither below 0 nor above 1 and stays NaN: an accuracy that is
    // not known must not pass for a perfect one.
    if (accuracy < 0.0f) return 0.0f;
    if (accuracy > 1.0f) return 1.0f;
    return accuracy;
}

BamRecord& BamRecord::ReadAccuracy(float accuracy)
{
    CreateOrEditTag(BamRecordTag::READ_ACCURACY, Tag{accuracy}, impl_);
    return *this;
}

int32_t BamRecord::NumPasses() const
{
    // There is no presence test; the value comes from ToInt32 on whatever TagValue returns.
    return impl_.TagValue(BamRecordTag::NUM_PASSES).ToInt32();
}

BamRecord& BamRecord::NumPasses(int32_t numPasses)
{
    CreateOrEditTag(BamRecordTag::NUM_PASSES, Tag{numPasses}, impl_);
    return *this;
}

std::vector<float> BamRecord::SignalToNoise() const
{
    const auto value = impl_.TagValue(BamRecordTag::SIGNAL_TO_NOISE);
    // Returns a copy of the stored float array; boost::get throws boost::bad_get for any other
    // value type.
    return boost::get<std::vector<float>>(value.Data());
}

BamRecord& BamRecord::SignalToNoise(const std::vector<float>& snr)
{
    CreateOrEditTag(BamRecordTag::SIGNAL_TO_NOISE, Tag{snr}, impl_);
    return *this;
}

ScrapRegionKind BamRecord::ScrapRegionType() const
{
    // The stored byte is read back as a signed char so that it matches the char keys of
    // ScrapRegionTypeByChar.
    const auto code = static_cast<signed char>(
        impl_.TagValue(BamRecordTag::SCRAP_REGION_TYPE).ToUInt8());
    const auto found = ScrapRegionTypeByChar.find(code);
    // An unknown code yields a value-initialised ScrapRegionKind{} rather than an exception.
    return found == ScrapRegionTypeByChar.end() ? ScrapRegionKind{} : found->second;
}

BamRecord& BamRecord::ScrapRegionType(ScrapRegionKind type)
{
    // The enum is stored as its uint8_t value.
    CreateOrEditTag(BamRecordTag::SCRAP_REGION_TYPE, Tag{static_cast<uint8_t>(type)}, impl_);
    return *this;
}

BamRecord& BamRecord::ScrapRegionType(char type)
{
    // The char goes through signed char before widening, so a char holding -1 is stored as int32
    // -1, not 255.
    CreateOrEditTag(BamRecordTag::SCRAP_REGION_TYPE,
                    Tag{static_cast<int32_t>(static_cast<signed char>(type))}, impl_);
    return *this;
}

ScrapZmwKind BamRecord::ScrapZmwType() const
{
    // The same signed-char reading as ScrapRegionType, here against ScrapZmwTypeByChar.
    const auto code =
        static_cast<signed char>(impl_.TagValue(BamRecordTag::SCRAP_ZMW_TYPE).ToUInt8());
    const auto found = ScrapZmwTypeByChar.find(code);
    // An unknown code yields a value-initialised ScrapZmwKind{}.
    return found == ScrapZmwTypeByChar.end() ? ScrapZmwKind{} : found->second;
}

BamRecord& BamRecord::ScrapZmwType(ScrapZmwKind type)
{
    CreateOrEditTag(BamRecordTag::SCRAP_ZMW_TYPE, Tag{static_cast<uint8_t>(type)}, impl_);
    return *this;
}

BamRecord& BamRecord::ScrapZmwType(char type)
{
    // The char goes through signed char and is widened to int32, as in ScrapRegionType(char).
    CreateOrEditTag(BamRecordTag::SCRAP_ZMW_TYPE,
                    Tag{static_cast<int32_t>(static_cast<signed char>(type))}, impl_);
    return *this;
}

namespace internal {

void InstallReadRecord(BamRecord& record, const BamHeader& header)
{
    // The tag map is rebuilt from the freshly filled raw record before anything reads a tag.
    record.impl_.UpdateTagMap();
    record.header_ = header;
    record.ResetCachedPositions();
    // A reader may fill the same object again and again, since QueryIterator passes its one item
    // to every GetNext. Without these resets, the previous record's positions and pulse map would
    // survive.
    record.p2bCache_.reset();
}

}  // namespace internal

BamRecordImpl& BamRecord::CreateOrEditTag(BamRecordTag tag, const Tag& value,
                                          BamRecordImpl& impl)
{
    // AddTag is reached only for a tag the raw record lacks, so a setter called twice edits rather
    // than adds.
    if (impl.HasTag(tag))
        impl.EditTag(tag, value);
    else
        impl.AddTag(tag, value);
    return impl;
}

// --- presence tests

bool BamRecord::HasNonEmptyTag(BamRecordTag tag) const
{
    // A tag that is present but holds a null value counts as absent.
    return impl_.HasTag(tag) && !impl_.TagValue(tag).IsNull();
}

// Most tests here check presence only; HasHoleNumber, HasPulseCall, HasReadAccuracy and both
// scrap-type tests also reject a null value.
bool BamRecord::HasAltLabelQV() const { return impl_.HasTag(BamRecordTag::ALT_LABEL_QV); }
bool BamRecord::HasAltLabelTag() const { return impl_.HasTag(BamRecordTag::ALT_LABEL_TAG); }
bool BamRecord::HasBarcodeQuality() const { return impl_.HasTag(BamRecordTag::BARCODE_QUALITY); }
bool BamRecord::HasBarcodes() const { return impl_.HasTag(BamRecordTag::BARCODES); }
bool BamRecord::HasLocalContextFlags() const { return impl_.HasTag(BamRecordTag::CONTEXT_FLAGS); }
bool BamRecord::HasDeletionQV() const { return impl_.HasTag(BamRecordTag::DELETION_QV); }
bool BamRecord::HasDeletionTag() const { return impl_.HasTag(BamRecordTag::DELETION_TAG); }
bool BamRecord::HasHoleNumber() const { return HasNonEmptyTag(BamRecordTag::HOLE_NUMBER); }
bool BamRecord::HasInsertionQV() const { return impl_.HasTag(BamRecordTag::INSERTION_QV); }
bool BamRecord::HasIPD() const { return impl_.HasTag(BamRecordTag::IPD); }
bool BamRecord::HasLabelQV() const { return impl_.HasTag(BamRecordTag::LABEL_QV); }
bool BamRecord::HasMergeQV() const { return impl_.HasTag(BamRecordTag::MERGE_QV); }
bool BamRecord::HasNumPasses() const { return impl_.HasTag(BamRecordTag::NUM_PASSES); }
bool BamRecord::HasPkmean() const { return impl_.HasTag(BamRecordTag::PKMEAN); }
bool BamRecord::HasPkmean2() const { return impl_.HasTag(BamRecordTag::PKMEAN_2); }
bool BamRecord::HasPkmid() const { return impl_.HasTag(BamRecordTag::PKMID); }
bool BamRecord::HasPkmid2() const { return impl_.HasTag(BamRecordTag::PKMID_2); }
bool BamRecord::HasPrePulseFrames() const { return impl_.HasTag(BamRecordTag::PRE_PULSE_FRAMES); }
bool BamRecord::HasPulseCall() const { return HasNonEmptyTag(BamRecordTag::PULSE_CALL); }
bool BamRecord::HasPulseCallWidth() const { return impl_.HasTag(BamRecordTag::PULSE_CALL_WIDTH); }
bool BamRecord::HasPulseExclusion() const { return impl_.HasTag(BamRecordTag::PULSE_EXCLUSION); }
bool BamRecord::HasPulseMergeQV() const { return impl_.HasTag(BamRecordTag::PULSE_MERGE_QV); }
bool BamRecord::HasPulseWidth() const { return impl_.HasTag(BamRecordTag::PULSE_WIDTH); }
bool BamRecord::HasQueryEnd() const { return impl_.HasTag(BamRecordTag::QUERY_END); }
bool BamRecord::HasQueryStart() const { return impl_.HasTag(BamRecordTag::QUERY_START); }
bool BamRecord::HasReadAccuracy() const { return HasNonEmptyTag(BamRecordTag::READ_ACCURACY); }
bool BamRecord::HasScrapRegionType() const
{
    return HasNonEmptyTag(BamRecordTag::SCRAP_REGION_TYPE);
}
bool BamRecord::HasScrapZmwType() const { return HasNonEmptyTag(BamRecordTag::SCRAP_ZMW_TYPE); }
bool BamRecord::HasSignalToNoise() const { return impl_.HasTag(BamRecordTag::SIGNAL_TO_NOISE); }
bool BamRecord::HasStartFrame() const { return impl_.HasTag(BamRecordTag::START_FRAME); }
bool BamRecord::HasSubstitutionQV() const { return impl_.HasTag(BamRecordTag::SUBSTITUTION_QV); }
bool BamRecord::HasSubstitutionTag() const
{
    return impl_.HasTag(BamRecordTag::SUBSTITUTION_TAG);
}

}  // namespace BAM
}  // namespace Zorvik
