/*
 * Fetches and stores a BamRecord's per-base and per-pulse arrays: the sequence, the qualities,
 * base and quality tags, frame counts, photon values and integer arrays. Each fetch first reads
 * raw values in their stored orientation, which is genomic for SEQ and QUAL and native for the
 * tags. ProcessPerBase then applies one shared rule set: optional removal of squashed pulses
 * through the pulse-to-base cache, reversal or reverse-complementing, and gapping or soft-clip
 * excision along the CIGAR. The setters write tags through CreateOrEditTag, and the pulse-call
 * setter also drops the pulse-to-base cache, which is otherwise checked against the record's data
 * generation.
 */
#include "record/BamRecord.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

#include "record/BamRecordTags.h"
#include "record/SequenceUtils.h"

namespace Zorvik {
namespace BAM {
namespace {

// For numeric arrays, deletions and padding inserted by ClipAndGapData are filled with zero.
template <typename T>
struct GapValues
{
    static constexpr typename T::value_type Deletion = 0;
    static constexpr typename T::value_type Padding = 0;
};

// For strings, deletions are filled with '-' and padding with '*'.
template <>
struct GapValues<std::string>
{
    static constexpr char Deletion = '-';
    static constexpr char Padding = '*';
};

// Brings data into the other orientation: bases are reverse-complemented,
// everything else reversed.
template <typename T>
void Turn(T& data, bool isPulseTag)
{
    // Pulse-tag strings go through the case-sensitive reverse complement and other base strings
    // through ReverseComplement. Non-string data are only reversed.
    if constexpr (std::is_same_v<T, std::string>) {
        if (isPulseTag)
            internal::ReverseComplementCaseSensitive(data);
        else
            internal::ReverseComplement(data);
    } else {
        (void)isPulseTag;
        std::reverse(data.begin(), data.end());
    }
}

// Gaps and/or clips genomic-order data along the CIGAR. The data must hold
// one element per query base of the CIGAR; a record whose data do not is
// malformed and refused rather than read out of bounds.
template <typename T>
T ClipAndGapData(const T& data, const Cigar& cigar, bool aligned, bool exciseSoftClips,
                 const std::string& label)
{
    // A mapped record without CIGAR operations aligns nothing.
    if (cigar.empty()) return T{};
    // The expected size is the count of query-consuming bases, so 10S85M5I requires 100 values. A
    // size mismatch throws with the label in the message.
    size_t queryLength = 0;
    for (const auto& op : cigar)
        if (CigarOperation::ConsumesQuery(op.Type())) queryLength += op.Length();
    if (data.size() != queryLength)
        throw std::runtime_error{"malformed BAM record: " + label + " holds " +
                                 std::to_string(data.size()) + " values, but the CIGAR covers " +
                                 std::to_string(queryLength) + " query bases"};

    // Here in indexes the source data. For example, "ACGTACGT" with CIGAR 2S3M1D3M gives "GTA-CGT"
    // when aligned with clips excised, "GTACGT" when not aligned, and "ACGTA-CGT" when aligned
    // with clips kept.
    T result;
    size_t in = 0;
    for (const auto& op : cigar) {
        const size_t length = op.Length();
        switch (op.Type()) {
            case CigarOperationType::SOFT_CLIP:
                if (exciseSoftClips)
                    in += length;
                else {
                    result.insert(result.end(), data.begin() + in, data.begin() + in + length);
                    in += length;
                }
                break;
            case CigarOperationType::DELETION:
                if (aligned) result.insert(result.end(), length, GapValues<T>::Deletion);
                break;
            case CigarOperationType::PADDING:
                if (aligned) result.insert(result.end(), length, GapValues<T>::Padding);
                break;
            case CigarOperationType::ALIGNMENT_MATCH:
            case CigarOperationType::INSERTION:
            case CigarOperationType::SEQUENCE_MATCH:
            case CigarOperationType::SEQUENCE_MISMATCH:
                result.insert(result.end(), data.begin() + in, data.begin() + in + length);
                in += length;
                break;
            default:
                // N, H and anything that consumes nothing
                break;
        }
    }
    return result;
}

// Builds the label used in ClipAndGapData's error messages.
std::string TagLabel(BamRecordTag tag)
{
    if (tag == BamRecordTag::SEQ) return "SEQ";
    if (tag == BamRecordTag::QUAL) return "QUAL";
    return "tag " + BamRecordTags::LabelFor(tag);
}

}  // namespace

// --- raw readers

std::string BamRecord::FetchBasesRaw(BamRecordTag tag) const
{
    // For a tag whose value is not a string, boost::get throws boost::bad_get.
    if (tag == BamRecordTag::SEQ) return impl_.Sequence();
    const auto value = impl_.TagValue(tag);
    return boost::get<std::string>(value.Data());
}

// Tag qualities are stored as printable text. Codes 33 to 126 map to 0 to 93 and any other byte
// maps to 93, so 'I' (73) gives 40.
QualityValues BamRecord::FetchQualitiesRaw(BamRecordTag tag) const
{
    if (tag == BamRecordTag::QUAL) return impl_.Qualities();
    const auto value = impl_.TagValue(tag);
    const auto& text = boost::get<std::string>(value.Data());
    QualityValues result;
    result.reserve(text.size());
    for (const char c : text) {
        const auto code = static_cast<uint8_t>(c);
        result.push_back((code >= 33 && code <= 126) ? static_cast<uint8_t>(code - 33) : 93);
    }
    return result;
}

// An absent tag gives no frames. A uint8 array holds the lossy codes and is decoded with
// Frames::Decode, while any other type is read as uint16 counts.
Frames BamRecord::FetchFramesRaw(BamRecordTag tag) const
{
    const auto value = impl_.TagValue(tag);
    if (value.IsNull()) return {};
    if (value.Type() == TagType::UINT8_ARRAY)
        return Frames::Decode(boost::get<std::vector<uint8_t>>(value.Data()));
    return Frames{boost::get<std::vector<uint16_t>>(value.Data())};
}

// Photons are stored in tenths, so a stored 125 reads as 12.5.
std::vector<float> BamRecord::FetchPhotonsRaw(BamRecordTag tag) const
{
    const auto value = impl_.TagValue(tag);
    if (value.IsNull()) return {};
    if (value.Type() != TagType::UINT16_ARRAY)
        throw std::runtime_error{"Photons are not a uint16_t array, tag " +
                                 BamRecordTags::LabelFor(tag)};
    const auto& stored = boost::get<std::vector<uint16_t>>(value.Data());
    std::vector<float> result;
    result.reserve(stored.size());
    for (const auto v : stored)
        result.push_back(static_cast<float>(v) / 10.0f);
    return result;
}

std::vector<uint8_t> BamRecord::FetchUInt8sRaw(BamRecordTag tag) const
{
    const auto value = impl_.TagValue(tag);
    if (value.IsNull()) return {};
    if (value.Type() != TagType::UINT8_ARRAY)
        throw std::runtime_error{"Tag data are not a uint8_t array, tag " +
                                 BamRecordTags::LabelFor(tag)};
    return boost::get<std::vector<uint8_t>>(value.Data());
}

std::vector<uint32_t> BamRecord::FetchUInt32sRaw(BamRecordTag tag) const
{
    const auto value = impl_.TagValue(tag);
    if (value.IsNull()) return {};
    if (value.Type() != TagType::UINT32_ARRAY)
        throw std::runtime_error{"Tag data are not a uint32_t array, tag " +
                                 BamRecordTags::LabelFor(tag)};
    return boost::get<std::vector<uint32_t>>(value.Data());
}

// --- the common rule set of the fetch cores

template <typename T>
T BamRecord::ProcessPerBase(T data, BamRecordTag tag, bool /*isBases*/, Orientation current,
                            Orientation orientation, bool aligned, bool exciseSoftClips,
                            PulseBehavior pulseBehavior) const
{
    // The isBases argument is ignored. Orientation is handled through current, which tracks the
    // orientation data is in at each step.
    const bool isPulse = BamRecordTags::IsPulse(tag);

    // Pulse filtering works on the stored (native) pulse order.
    if (pulseBehavior == PulseBehavior::BASECALLS_ONLY && isPulse) {
        // Filtering runs before any turning because the cache is built on native pulse calls.
        CalculatePulse2BaseCache();
        data = p2bCache_->RemoveSquashedPulses(data, BamRecordTags::LabelFor(tag));
    }

    const bool reverse = impl_.IsReverseStrand();
    // Gapping or clipping for a pulse tag is refused unless squashed pulses were removed, since
    // the pulse data would not match the CIGAR's query bases.
    if (aligned || exciseSoftClips) {
        if (isPulse && pulseBehavior != PulseBehavior::BASECALLS_ONLY)
            throw std::runtime_error{
                "Cannot return data at all pulses when gapping and/or soft-clipping are "
                "requested. Use PulseBehavior::BASECALLS_ONLY instead."};
        // The CIGAR is in genomic order, so native data on the reverse strand are turned before
        // ClipAndGapData.
        if (reverse && current == Orientation::NATIVE) Turn(data, isPulse);
        // No data (an absent QUAL, say) has nothing to align.
        if (impl_.IsMapped() && !data.empty())
            data = ClipAndGapData(data, impl_.CigarData(), aligned, exciseSoftClips,
                                  TagLabel(tag));
        // Clipped or gapped data are now genomic, so a NATIVE request turns them back below.
        current = Orientation::GENOMIC;
    }

    // For example, native IPD on a reverse-strand record with GENOMIC requested and no gapping is
    // reversed here only. On the forward strand, orientation never changes the data.
    if (reverse && orientation != current) Turn(data, isPulse);
    return data;
}

std::string BamRecord::FetchBases(BamRecordTag tag, Orientation orientation, bool aligned,
                                  bool exciseSoftClips, PulseBehavior pulseBehavior) const
{
    // SEQ is stored in genomic orientation, and every other base tag in native orientation.
    const auto current =
        (tag == BamRecordTag::SEQ) ? Orientation::GENOMIC : Orientation::NATIVE;
    return ProcessPerBase(FetchBasesRaw(tag), tag, true, current, orientation, aligned,
                          exciseSoftClips, pulseBehavior);
}

QualityValues BamRecord::FetchQualities(BamRecordTag tag, Orientation orientation, bool aligned,
                                        bool exciseSoftClips, PulseBehavior pulseBehavior) const
{
    const auto current =
        (tag == BamRecordTag::QUAL) ? Orientation::GENOMIC : Orientation::NATIVE;
    std::vector<uint8_t> values = FetchQualitiesRaw(tag);
    return QualityValues{ProcessPerBase(std::move(values), tag, false, current, orientation,
                                        aligned, exciseSoftClips, pulseBehavior)};
}

Frames BamRecord::FetchFrames(BamRecordTag tag, Orientation orientation, bool aligned,
                              bool exciseSoftClips, PulseBehavior pulseBehavior) const
{
    // Frame tags are always stored in native orientation.
    auto counts = FetchFramesRaw(tag).Data();
    return Frames{ProcessPerBase(std::move(counts), tag, false, Orientation::NATIVE, orientation,
                                 aligned, exciseSoftClips, pulseBehavior)};
}

std::vector<float> BamRecord::FetchPhotons(BamRecordTag tag, Orientation orientation,
                                           bool aligned, bool exciseSoftClips,
                                           PulseBehavior pulseBehavior) const
{
    return ProcessPerBase(FetchPhotonsRaw(tag), tag, false, Orientation::NATIVE, orientation,
                          aligned, exciseSoftClips, pulseBehavior);
}

std::vector<uint8_t> BamRecord::FetchUInt8s(BamRecordTag tag, Orientation orientation,
                                            bool aligned, bool exciseSoftClips,
                                            PulseBehavior pulseBehavior) const
{
    return ProcessPerBase(FetchUInt8sRaw(tag), tag, false, Orientation::NATIVE, orientation,
                          aligned, exciseSoftClips, pulseBehavior);
}

std::vector<uint32_t> BamRecord::FetchUInt32s(BamRecordTag tag, Orientation orientation,
                                              bool aligned, bool exciseSoftClips,
                                              PulseBehavior pulseBehavior) const
{
    return ProcessPerBase(FetchUInt32sRaw(tag), tag, false, Orientation::NATIVE, orientation,
                          aligned, exciseSoftClips, pulseBehavior);
}

// --- pulse-to-base cache

void BamRecord::CalculatePulse2BaseCache() const
{
    // A cache built from other record data (a refilled record, a changed
    // "pc") must not be used: compare the data generation it was built at.
    if (p2bCache_ && p2bCache_->Generation() == impl_.DataGeneration()) return;
    // The cache is dropped before the check, so a throw leaves no outdated cache behind.
    p2bCache_.reset();
    if (!HasPulseCall())
        throw std::runtime_error{
            "BamRecord cannot calculate pulse2base mapping without 'pc' tag."};
    // The fetch uses PulseBehavior::ALL because BASECALLS_ONLY would call back into this method
    // through ProcessPerBase.
    const auto pulseCalls = FetchBases(BamRecordTag::PULSE_CALL, Orientation::NATIVE, false,
                                       false, PulseBehavior::ALL);
    // The cache records the generation it was built at, for the staleness check above.
    p2bCache_ =
        std::make_unique<internal::Pulse2BaseCache>(pulseCalls, impl_.DataGeneration());
}

void BamRecord::DropPulse2BaseCache() { p2bCache_.reset(); }

// --- getters

std::string BamRecord::Sequence(Orientation o, bool a, bool e) const
{
    // Getters without a PulseBehavior parameter use ALL. ALL never filters pulses, and
    // ProcessPerBase refuses gapping or clipping for any tag that BamRecordTags::IsPulse reports.
    return FetchBases(BamRecordTag::SEQ, o, a, e, PulseBehavior::ALL);
}
QualityValues BamRecord::Qualities(Orientation o, bool a, bool e) const
{
    return FetchQualities(BamRecordTag::QUAL, o, a, e, PulseBehavior::ALL);
}
std::string BamRecord::DeletionTag(Orientation o, bool a, bool e) const
{
    return FetchBases(BamRecordTag::DELETION_TAG, o, a, e, PulseBehavior::ALL);
}
std::string BamRecord::SubstitutionTag(Orientation o, bool a, bool e) const
{
    return FetchBases(BamRecordTag::SUBSTITUTION_TAG, o, a, e, PulseBehavior::ALL);
}
std::string BamRecord::AltLabelTag(Orientation o, bool a, bool e, PulseBehavior p) const
{
    return FetchBases(BamRecordTag::ALT_LABEL_TAG, o, a, e, p);
}
std::string BamRecord::PulseCall(Orientation o, bool a, bool e, PulseBehavior p) const
{
    return FetchBases(BamRecordTag::PULSE_CALL, o, a, e, p);
}
QualityValues BamRecord::DeletionQV(Orientation o, bool a, bool e) const
{
    return FetchQualities(BamRecordTag::DELETION_QV, o, a, e, PulseBehavior::ALL);
}
QualityValues BamRecord::InsertionQV(Orientation o, bool a, bool e) const
{
    return FetchQualities(BamRecordTag::INSERTION_QV, o, a, e, PulseBehavior::ALL);
}
QualityValues BamRecord::MergeQV(Orientation o, bool a, bool e) const
{
    return FetchQualities(BamRecordTag::MERGE_QV, o, a, e, PulseBehavior::ALL);
}
QualityValues BamRecord::SubstitutionQV(Orientation o, bool a, bool e) const
{
    return FetchQualities(BamRecordTag::SUBSTITUTION_QV, o, a, e, PulseBehavior::ALL);
}
QualityValues BamRecord::AltLabelQV(Orientation o, bool a, bool e, PulseBehavior p) const
{
    return FetchQualities(BamRecordTag::ALT_LABEL_QV, o, a, e, p);
}
QualityValues BamRecord::LabelQV(Orientation o, bool a, bool e, PulseBehavior p) const
{
    return FetchQualities(BamRecordTag::LABEL_QV, o, a, e, p);
}
QualityValues BamRecord::PulseMergeQV(Orientation o, bool a, bool e, PulseBehavior p) const
{
    return FetchQualities(BamRecordTag::PULSE_MERGE_QV, o, a, e, p);
}
Frames BamRecord::IPD(Orientation o, bool a, bool e) const
{
    return FetchFrames(BamRecordTag::IPD, o, a, e, PulseBehavior::ALL);
}
Frames BamRecord::PulseWidth(Orientation o, bool a, bool e) const
{
    return FetchFrames(BamRecordTag::PULSE_WIDTH, o, a, e, PulseBehavior::ALL);
}
Frames BamRecord::PrePulseFrames(Orientation o, bool a, bool e, PulseBehavior p) const
{
    return FetchFrames(BamRecordTag::PRE_PULSE_FRAMES, o, a, e, p);
}
Frames BamRecord::PulseCallWidth(Orientation o, bool a, bool e, PulseBehavior p) const
{
    return FetchFrames(BamRecordTag::PULSE_CALL_WIDTH, o, a, e, p);
}
std::vector<float> BamRecord::Pkmean(Orientation o, bool a, bool e, PulseBehavior p) const
{
    return FetchPhotons(BamRecordTag::PKMEAN, o, a, e, p);
}
std::vector<float> BamRecord::Pkmid(Orientation o, bool a, bool e, PulseBehavior p) const
{
    return FetchPhotons(BamRecordTag::PKMID, o, a, e, p);
}
std::vector<float> BamRecord::Pkmean2(Orientation o, bool a, bool e, PulseBehavior p) const
{
    return FetchPhotons(BamRecordTag::PKMEAN_2, o, a, e, p);
}
std::vector<float> BamRecord::Pkmid2(Orientation o, bool a, bool e, PulseBehavior p) const
{
    return FetchPhotons(BamRecordTag::PKMID_2, o, a, e, p);
}
std::vector<uint32_t> BamRecord::StartFrame(Orientation o, bool a, bool e, PulseBehavior p) const
{
    return FetchUInt32s(BamRecordTag::START_FRAME, o, a, e, p);
}
std::vector<uint8_t> BamRecord::PulseExclusionReason(Orientation o, bool a, bool e,
                                                     PulseBehavior p) const
{
    return FetchUInt8s(BamRecordTag::PULSE_EXCLUSION, o, a, e, p);
}

// Lossy uint8 codes are widened without decoding, so code 200 stays 200. Only reversal for GENOMIC
// on the reverse strand is applied, with no CIGAR handling and no pulse filtering.
Frames BamRecord::FetchFramesRawNoDecode(BamRecordTag tag, Orientation orientation) const
{
    const auto value = impl_.TagValue(tag);
    std::vector<uint16_t> result;
    if (value.Type() == TagType::UINT8_ARRAY) {
        const auto& codes = boost::get<std::vector<uint8_t>>(value.Data());
        result.assign(codes.begin(), codes.end());
    } else if (!value.IsNull()) {
        result = boost::get<std::vector<uint16_t>>(value.Data());
    }
    if (impl_.IsReverseStrand() && orientation == Orientation::GENOMIC)
        std::reverse(result.begin(), result.end());
    return Frames{std::move(result)};
}

Frames BamRecord::IPDRaw(Orientation o) const { return FetchFramesRawNoDecode(BamRecordTag::IPD, o); }

Frames BamRecord::PulseWidthRaw(Orientation o) const
{
    return FetchFramesRawNoDecode(BamRecordTag::PULSE_WIDTH, o);
}

// --- setters of per-base data

BamRecord& BamRecord::SetFrames(BamRecordTag tag, const Frames& frames,
                                FrameEncodingType encoding)
{
    // LOSSY stores the uint8 codes from Frames::Encode, which FetchFramesRaw decodes. Any other
    // encoding stores the uint16 counts unchanged.
    if (encoding == FrameEncodingType::LOSSY)
        CreateOrEditTag(tag, Tag{Frames::Encode(frames.Data())}, impl_);
    else
        CreateOrEditTag(tag, Tag{frames.Data()}, impl_);
    return *this;
}

// The values are stored as given, already scaled to tenths.
BamRecord& BamRecord::SetPhotons(BamRecordTag tag, const std::vector<uint16_t>& encodedPhotons)
{
    CreateOrEditTag(tag, Tag{encodedPhotons}, impl_);
    return *this;
}

BamRecord& BamRecord::DeletionTag(const std::string& tags)
{
    CreateOrEditTag(BamRecordTag::DELETION_TAG, Tag{tags}, impl_);
    return *this;
}
BamRecord& BamRecord::SubstitutionTag(const std::string& tags)
{
    CreateOrEditTag(BamRecordTag::SUBSTITUTION_TAG, Tag{tags}, impl_);
    return *this;
}
BamRecord& BamRecord::AltLabelTag(const std::string& tags)
{
    CreateOrEditTag(BamRecordTag::ALT_LABEL_TAG, Tag{tags}, impl_);
    return *this;
}
// Dropping the cache makes the next BASECALLS_ONLY fetch rebuild it from the new pulse calls.
BamRecord& BamRecord::PulseCall(const std::string& tags)
{
    CreateOrEditTag(BamRecordTag::PULSE_CALL, Tag{tags}, impl_);
    DropPulse2BaseCache();
    return *this;
}
BamRecord& BamRecord::DeletionQV(const QualityValues& qualities)
{
    // Quality tags are stored as Fastq text, which FetchQualitiesRaw maps back by subtracting 33.
    CreateOrEditTag(BamRecordTag::DELETION_QV, Tag{qualities.Fastq()}, impl_);
    return *this;
}
BamRecord& BamRecord::InsertionQV(const QualityValues& qualities)
{
    CreateOrEditTag(BamRecordTag::INSERTION_QV, Tag{qualities.Fastq()}, impl_);
    return *this;
}
BamRecord& BamRecord::MergeQV(const QualityValues& qualities)
{
    CreateOrEditTag(BamRecordTag::MERGE_QV, Tag{qualities.Fastq()}, impl_);
    return *this;
}
BamRecord& BamRecord::SubstitutionQV(const QualityValues& qualities)
{
    CreateOrEditTag(BamRecordTag::SUBSTITUTION_QV, Tag{qualities.Fastq()}, impl_);
    return *this;
}
BamRecord& BamRecord::AltLabelQV(const QualityValues& qualities)
{
    CreateOrEditTag(BamRecordTag::ALT_LABEL_QV, Tag{qualities.Fastq()}, impl_);
    return *this;
}
BamRecord& BamRecord::LabelQV(const QualityValues& qualities)
{
    CreateOrEditTag(BamRecordTag::LABEL_QV, Tag{qualities.Fastq()}, impl_);
    return *this;
}
BamRecord& BamRecord::PulseMergeQV(const QualityValues& qualities)
{
    CreateOrEditTag(BamRecordTag::PULSE_MERGE_QV, Tag{qualities.Fastq()}, impl_);
    return *this;
}
BamRecord& BamRecord::IPD(const Frames& frames, FrameEncodingType encoding)
{
    return SetFrames(BamRecordTag::IPD, frames, encoding);
}
BamRecord& BamRecord::PulseWidth(const Frames& frames, FrameEncodingType encoding)
{
    return SetFrames(BamRecordTag::PULSE_WIDTH, frames, encoding);
}
BamRecord& BamRecord::PrePulseFrames(const Frames& frames, FrameEncodingType encoding)
{
    return SetFrames(BamRecordTag::PRE_PULSE_FRAMES, frames, encoding);
}
BamRecord& BamRecord::PulseCallWidth(const Frames& frames, FrameEncodingType encoding)
{
    return SetFrames(BamRecordTag::PULSE_CALL_WIDTH, frames, encoding);
}
// Float photons are first scaled to tenths by PhotonsToUInt16.
BamRecord& BamRecord::Pkmean(const std::vector<float>& photons)
{
    return SetPhotons(BamRecordTag::PKMEAN, internal::PhotonsToUInt16(photons));
}
BamRecord& BamRecord::Pkmean(const std::vector<uint16_t>& encodedPhotons)
{
    return SetPhotons(BamRecordTag::PKMEAN, encodedPhotons);
}
BamRecord& BamRecord::Pkmid(const std::vector<float>& photons)
{
    return SetPhotons(BamRecordTag::PKMID, internal::PhotonsToUInt16(photons));
}
BamRecord& BamRecord::Pkmid(const std::vector<uint16_t>& encodedPhotons)
{
    return SetPhotons(BamRecordTag::PKMID, encodedPhotons);
}
BamRecord& BamRecord::Pkmean2(const std::vector<float>& photons)
{
    return SetPhotons(BamRecordTag::PKMEAN_2, internal::PhotonsToUInt16(photons));
}
BamRecord& BamRecord::Pkmean2(const std::vector<uint16_t>& encodedPhotons)
{
    return SetPhotons(BamRecordTag::PKMEAN_2, encodedPhotons);
}
BamRecord& BamRecord::Pkmid2(const std::vector<float>& photons)
{
    return SetPhotons(BamRecordTag::PKMID_2, internal::PhotonsToUInt16(photons));
}
BamRecord& BamRecord::Pkmid2(const std::vector<uint16_t>& encodedPhotons)
{
    return SetPhotons(BamRecordTag::PKMID_2, encodedPhotons);
}
BamRecord& BamRecord::StartFrame(const std::vector<uint32_t>& startFrame)
{
    CreateOrEditTag(BamRecordTag::START_FRAME, Tag{startFrame}, impl_);
    return *this;
}
BamRecord& BamRecord::PulseExclusionReason(const std::vector<uint8_t>& reasons)
{
    CreateOrEditTag(BamRecordTag::PULSE_EXCLUSION, Tag{reasons}, impl_);
    return *this;
}

namespace internal {

// Worked values: 12.34 gives 123, -1.0 gives -10 which wraps to 65526, and 7000.0 gives 70000
// which wraps to 4464.
std::vector<uint16_t> PhotonsToUInt16(const std::vector<float>& photons)
{
    std::vector<uint16_t> result;
    result.reserve(photons.size());
    for (const float p : photons) {
        const float scaled = p * 10.0f;
        // Truncate toward zero to 32 bits and keep the low 16 bits; values
        // outside the 32-bit range saturate instead of being undefined.
        int64_t whole;
        // NaN is the only value unequal to itself, and it maps to 0.
        if (!(scaled == scaled))
            whole = 0;
        else if (scaled >= 2147483647.0f)
            whole = INT32_MAX;
        else if (scaled <= -2147483648.0f)
            whole = INT32_MIN;
        else
            whole = static_cast<int32_t>(scaled);
        // Going through uint32 keeps the two's-complement bits, so negative values wrap instead of
        // clamping.
        result.push_back(static_cast<uint16_t>(static_cast<uint32_t>(whole) & 0xFFFFu));
    }
    return result;
}

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
