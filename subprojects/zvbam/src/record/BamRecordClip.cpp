/*
 * Clips a BAM record to a window given in query coordinates or in reference coordinates. The clip
 * methods first work out how many bases go from each end of the read. For mapped records they also
 * trim the CIGAR and work out the new start position. They then hand the cut to ClipFields, which
 * cuts SEQ, QUAL and every per-base tag, and cuts every per-pulse tag through the pulse-to-base
 * cache built from 'pc'. The CIGAR, position and query start/end tags are written only after the
 * field cut has checked the window, so a bad window throws before the record changes.
 */
#include "record/BamRecord.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "header/FrameCodec.h"
#include "record/BamRecordTags.h"
#include "record/SequenceUtils.h"

namespace Zorvik {
namespace BAM {
namespace {

bool ConsumesQuery(const CigarOperation& op) { return CigarOperation::ConsumesQuery(op.Type()); }

// Reports whether the operation advances along the reference; the trimming loops below use this to
// move the position and to stop at the window edge.
bool ConsumesReference(const CigarOperation& op)
{
    return CigarOperation::ConsumesReference(op.Type());
}

// Every window error goes through here, so all such messages share one prefix.
[[noreturn]] void ThrowBadWindow(const std::string& what)
{
    throw std::runtime_error{"invalid clip window: " + what};
}

// Positions of the first and last pulse of a base window.
std::pair<size_t, size_t> PulseWindow(const internal::Pulse2BaseCache& cache, size_t from,
                                      size_t length)
{
    // The first base-called pulse is the pulse of base 0, and each FindNext steps one base
    // further; for example, from = 2 steps twice.
    size_t first = cache.FindFirst();
    for (size_t i = 0; i < from && first != internal::Pulse2BaseCache::npos; ++i)
        first = cache.FindNext(first);
    // last starts at first and steps length - 1 times, so the returned pulse range is inclusive;
    // with length 1 both ends are the same pulse.
    size_t last = first;
    for (size_t i = 1; i < length && last != internal::Pulse2BaseCache::npos; ++i)
        last = cache.FindNext(last);
    // npos at either end means the window runs past the stored base calls, and the call throws
    // before any value is sliced.
    if (first == internal::Pulse2BaseCache::npos || last == internal::Pulse2BaseCache::npos)
        ThrowBadWindow("the base window reaches past the base calls of 'pc'");
    return {first, last};
}

// Slices a per-pulse tag to the pulses that span a base window, keeping the non-base pulses that
// lie between the window's bases.
template <typename Container>
Container CutToPulseWindowImpl(const Container& values, const internal::Pulse2BaseCache& cache,
                               size_t from, size_t length)
{
    // An absent tag or an empty window gives an empty result without checking the cache.
    if (values.empty() || length == 0) return {};
    // The cache indexes pulses, so the tag must hold one value per pulse; otherwise the slice
    // below could run past the end of values.
    if (values.size() != cache.NumPulses())
        throw std::runtime_error{"malformed BAM record: a pulse tag holds " +
                                 std::to_string(values.size()) + " values, but 'pc' holds " +
                                 std::to_string(cache.NumPulses()) + " pulses"};
    const auto [first, last] = PulseWindow(cache, from, length);
    // last is inclusive, hence the + 1: first = 3 and last = 7 keep five values.
    return Container(values.begin() + first, values.begin() + last + 1);
}

// Slices a per-base field to [from, from + length).
template <typename Container>
Container CutToBaseWindow(const Container& values, size_t from, size_t length)
{
    // An absent field stays absent, and the window is not checked against it.
    if (values.empty()) return values;
    // Written as length > size - from so that from + length cannot overflow: size 10, from 8,
    // length 3 gives 3 > 2, which throws.
    if (from > values.size() || length > values.size() - from)
        ThrowBadWindow("the base window reaches past the end of the data");
    return Container(values.begin() + from, values.begin() + from + length);
}

}  // namespace

namespace internal {

// Lets callers outside this file cut pulse tags held in vectors.
template <typename T>
std::vector<T> CutToPulseWindow(const std::vector<T>& values, const Pulse2BaseCache& cache,
                                size_t from, size_t length)
{
    return CutToPulseWindowImpl(values, cache, from, length);
}

// Only these element types are compiled here, so any other element type will not link.
template std::vector<uint8_t> CutToPulseWindow(const std::vector<uint8_t>&,
                                               const Pulse2BaseCache&, size_t, size_t);
template std::vector<uint16_t> CutToPulseWindow(const std::vector<uint16_t>&,
                                                const Pulse2BaseCache&, size_t, size_t);
template std::vector<uint32_t> CutToPulseWindow(const std::vector<uint32_t>&,
                                                const Pulse2BaseCache&, size_t, size_t);
template std::vector<float> CutToPulseWindow(const std::vector<float>&, const Pulse2BaseCache&,
                                             size_t, size_t);

// Overload for pulse tags held as characters, such as the pulse calls themselves.
std::string CutToPulseWindow(const std::string& values, const Pulse2BaseCache& cache,
                             size_t from, size_t length)
{
    return CutToPulseWindowImpl(values, cache, from, length);
}

}  // namespace internal

// length is always the stored sequence length. CCS and TRANSCRIPT records span the whole sequence,
// [0, length), while other types take their extent from QueryStart and QueryEnd.
void BamRecord::QueryExtent(int32_t& length, int32_t& qStart, int32_t& qEnd) const
{
    length = impl_.SequenceLength();
    const auto type = Type();
    if (type == RecordType::CCS || type == RecordType::TRANSCRIPT) {
        qStart = 0;
        qEnd = length;
    } else {
        qStart = QueryStart();
        qEnd = QueryEnd();
    }
}

// CLIP_NONE leaves the record as it is; any value not listed throws.
BamRecord& BamRecord::Clip(ClipType clipType, int32_t start, int32_t end)
{
    switch (clipType) {
        case ClipType::CLIP_NONE:
            return *this;
        case ClipType::CLIP_TO_QUERY:
            return ClipToQuery(start, end);
        case ClipType::CLIP_TO_REFERENCE:
            return ClipToReference(start, end);
        default:
            throw std::runtime_error{"unsupported clip type requested"};
    }
}

// The window is [start, end) in the same query coordinates as QueryExtent.
BamRecord& BamRecord::ClipToQuery(int32_t start, int32_t end)
{
    int32_t length;
    int32_t qStart;
    int32_t qEnd;
    QueryExtent(length, qStart, qEnd);

    // A window that covers the whole extent changes nothing and writes no tags.
    if (start <= qStart && end >= qEnd) return *this;
    // A window reaching past the record's extent is cut to it.
    start = std::max(start, qStart);
    end = std::min(end, qEnd);
    // start == end is allowed and leaves an empty record. With extent [100, 200) and window [250,
    // 300), clamping gives start 250 and end 200, which throws.
    if (start > end)
        ThrowBadWindow("[" + std::to_string(start) + ", " + std::to_string(end) +
                       ") does not overlap the record's query extent");

    // Bases to drop from each end in read order: extent [100, 200) and window [120, 190) give
    // front = 20 and back = 10.
    int64_t front = static_cast<int64_t>(start) - qStart;
    int64_t back = static_cast<int64_t>(qEnd) - end;

    Cigar cigar;
    // Reference bases used by the CIGAR operations removed from the front; this is added to the
    // position afterwards.
    int64_t shift = 0;
    const bool mapped = impl_.IsMapped();
    if (mapped) {
        // The CIGAR runs along the reference: on the reverse strand the
        // read's first sequenced bases lie at its end, so the bases cut from
        // the start of the read come off the end of the alignment.
        if (impl_.IsReverseStrand()) std::swap(front, back);
        cigar = impl_.CigarData();
        while (front > 0 && !cigar.empty()) {
            auto& op = cigar.front();
            const int64_t opLength = op.Length();
            // An operation that consumes query and is longer than what is left is shortened
            // instead of removed. If it also consumes reference, the position moves by the same
            // amount.
            if (ConsumesQuery(op) && opLength > front) {
                op.Length(static_cast<uint32_t>(opLength - front));
                if (ConsumesReference(op)) shift += front;
                front = 0;
            } else {
                // While bases remain to drop, operations that consume no query are removed whole
                // but still move the position if they consume reference. For front = 5 and 3M2D4M:
                // 3M goes (front 2, shift 3), 2D goes (shift 5), and 4M becomes 2M (shift 7).
                if (ConsumesQuery(op)) front -= opLength;
                if (ConsumesReference(op)) shift += opLength;
                cigar.erase(cigar.begin());
            }
        }
        // The back trim leaves shift alone because the position is set by the front of the
        // alignment.
        if (!cigar.empty()) {
            while (back > 0 && !cigar.empty()) {
                auto& op = cigar.back();
                const int64_t opLength = op.Length();
                if (ConsumesQuery(op) && opLength > back) {
                    op.Length(static_cast<uint32_t>(opLength - back));
                    back = 0;
                } else {
                    if (ConsumesQuery(op)) back -= opLength;
                    cigar.pop_back();
                }
            }
        }
    }

    // Cut the fields first: they check the window before anything changes.
    ClipFields(static_cast<size_t>(start - qStart), static_cast<size_t>(end - start));
    // The CIGAR and position are stored only after ClipFields has succeeded.
    if (mapped) {
        impl_.CigarData(cigar);
        impl_.Position(static_cast<int32_t>(impl_.Position() + shift));
    }
    // The new query extent is the clamped window.
    CreateOrEditTag(BamRecordTag::QUERY_START, Tag{start}, impl_);
    CreateOrEditTag(BamRecordTag::QUERY_END, Tag{end}, impl_);
    // Called after the CIGAR, position and query tags have all changed.
    ResetCachedPositions();
    return *this;
}

// Unmapped records have no reference coordinates, so they come back unchanged.
BamRecord& BamRecord::ClipToReference(int32_t start, int32_t end)
{
    if (!impl_.IsMapped()) return *this;
    if (impl_.IsReverseStrand()) return ClipToReferenceReverse(start, end);
    return ClipToReferenceForward(start, end);
}

namespace {

// Result of TrimToReference. When changed is false, the other fields are not filled in and the
// record needs no edit.
struct ReferenceClip
{
    bool changed = false;
    Cigar cigar;
    int32_t newPosition = 0;
    int64_t qFront = 0;  // query bases removed at the start of the alignment
    int64_t qBack = 0;   // query bases removed at its end
};

// Trims an alignment [rStart, rEnd) to the reference window [start, end).
ReferenceClip TrimToReference(Cigar cigar, int32_t rStart, int32_t rEnd, int32_t start,
                              int32_t end)
{
    // An inverted window throws before anything is computed.
    if (start > end)
        ThrowBadWindow("[" + std::to_string(start) + ", " + std::to_string(end) + ")");
    ReferenceClip clip;
    bool skipBackTrim = false;
    int32_t newPosition;
    // The alignment starts before the window, so its front must be trimmed.
    if (rStart < start) {
        // Clamping end to rEnd makes the back trim below a no-op when the alignment already ends
        // inside the window.
        if (rEnd < end) end = rEnd;
        int64_t remaining = static_cast<int64_t>(start) - rStart;
        while (!cigar.empty()) {
            auto& op = cigar.front();
            const int64_t opLength = op.Length();
            // Leading operations that consume no reference (soft clips, insertions) are dropped
            // whole, and their query bases are counted.
            if (!ConsumesReference(op)) {
                if (ConsumesQuery(op)) clip.qFront += opLength;
                cigar.erase(cigar.begin());
            } else if (remaining < opLength) {
                op.Length(static_cast<uint32_t>(opLength - remaining));
                if (ConsumesQuery(op)) clip.qFront += remaining;
                break;
            } else {
                if (ConsumesQuery(op)) clip.qFront += opLength;
                remaining -= opLength;
                cigar.erase(cigar.begin());
                // The loop stops exactly at an operation boundary that meets the window start, so
                // an insertion that follows it is kept.
                if (remaining == 0) break;
            }
        }
        // The window starts at or past the end of the alignment, so every operation was consumed
        // and there is nothing left to trim at the back.
        if (cigar.empty()) skipBackTrim = true;
        newPosition = start;
    } else {
        // The alignment starts inside the window and also ends inside it, so changed stays false.
        if (rEnd <= end) return clip;  // nothing to do
        newPosition = rStart;
    }

    if (!skipBackTrim) {
        // Reference bases to drop after the window end.
        int64_t remaining = static_cast<int64_t>(rEnd) - end;
        while (remaining > 0 && !cigar.empty()) {
            auto& op = cigar.back();
            const int64_t opLength = op.Length();
            // Trailing operations that consume no reference are removed whole, but only while
            // reference bases remain to drop.
            if (!ConsumesReference(op)) {
                if (ConsumesQuery(op)) clip.qBack += opLength;
                cigar.pop_back();
            } else if (remaining < opLength) {
                op.Length(static_cast<uint32_t>(opLength - remaining));
                if (ConsumesQuery(op)) clip.qBack += remaining;
                break;
            } else {
                if (ConsumesQuery(op)) clip.qBack += opLength;
                remaining -= opLength;
                cigar.pop_back();
            }
        }
    }

    // Reached for every trim that ran, even if it removed nothing.
    clip.changed = true;
    clip.cigar = std::move(cigar);
    clip.newPosition = newPosition;
    return clip;
}

}  // namespace

BamRecord& BamRecord::ClipToReferenceForward(int32_t start, int32_t end)
{
    return ClipToReferenceOnStrand(start, end, false);
}

BamRecord& BamRecord::ClipToReferenceReverse(int32_t start, int32_t end)
{
    return ClipToReferenceOnStrand(start, end, true);
}

BamRecord& BamRecord::ClipToReferenceOnStrand(int32_t start, int32_t end, bool reverse)
{
    int32_t length;
    int32_t qStart;
    int32_t qEnd;
    QueryExtent(length, qStart, qEnd);
    // Trims against the record's current reference span.
    const auto clip =
        TrimToReference(impl_.CigarData(), ReferenceStart(), ReferenceEnd(), start, end);
    if (!clip.changed) return *this;

    // On the reverse strand the first sequenced bases lie at the end of the
    // alignment, so the query counts change sides.
    const int64_t cutFromQueryStart = reverse ? clip.qBack : clip.qFront;
    const int64_t cutFromQueryEnd = reverse ? clip.qFront : clip.qBack;
    // Trace for extent [0, 100), reverse strand, qFront 8 and qBack 3: 3 bases are cut from the
    // query start and 8 from its end, giving [3, 92).
    const int64_t newQStart = qStart + cutFromQueryStart;
    const int64_t newQEnd = qEnd - cutFromQueryEnd;
    if (newQEnd < newQStart) ThrowBadWindow("the clipped query extent is negative");

    // Cut the fields first: they check the window before anything changes.
    ClipFields(static_cast<size_t>(cutFromQueryStart), static_cast<size_t>(newQEnd - newQStart));
    // Stored only after ClipFields has accepted the window.
    impl_.CigarData(clip.cigar);
    impl_.Position(clip.newPosition);
    CreateOrEditTag(BamRecordTag::QUERY_START, Tag{static_cast<int32_t>(newQStart)}, impl_);
    CreateOrEditTag(BamRecordTag::QUERY_END, Tag{static_cast<int32_t>(newQEnd)}, impl_);
    ResetCachedPositions();
    return *this;
}

// clipFrom counts from the first sequenced base, and clipLength is the number of bases kept.
void BamRecord::ClipFields(size_t clipFrom, size_t clipLength)
{
    const bool reverse = impl_.IsReverseStrand();
    // The bases are fetched in native orientation so that the offsets line up with the per-base
    // tags, which are also cut in native order.
    auto sequence = CutToBaseWindow(Sequence(Orientation::NATIVE, false, false), clipFrom,
                                    clipLength);
    auto qualities = CutToBaseWindow(std::vector<uint8_t>(Qualities(Orientation::NATIVE, false,
                                                                    false)),
                                     clipFrom, clipLength);
    // The lengths are compared only when both fields are present; an absent QUAL stays empty.
    if (!sequence.empty() && !qualities.empty() && sequence.size() != qualities.size())
        throw std::runtime_error{"malformed BAM record: SEQ and QUAL differ in length"};
    // BAM stores SEQ and QUAL on the reference strand, so a reverse-strand cut is turned back
    // before storing.
    if (reverse) {
        internal::ReverseComplement(sequence);
        std::reverse(qualities.begin(), qualities.end());
    }
    // Cut the tags before storing the sequence: a malformed tag then fails
    // before the record has changed.
    ClipTags(clipFrom, clipLength);
    // The qualities go back as a FASTQ string, which SetSequenceAndQualities decodes by
    // subtracting 33.
    impl_.SetSequenceAndQualities(sequence, QualityValues{std::move(qualities)}.Fastq());
}

void BamRecord::ClipTags(size_t clipFrom, size_t clipLength)
{
    const auto rg = ReadGroup();
    // The read group's codecs decide whether IPD and pulse width are stored as raw frames or as
    // encoded values.
    const auto ipdCodec = rg.IpdCodec();
    const auto pwCodec = rg.PulseWidthCodec();

    // Every cut is written into this copy, and the record sees them only through the single Tags
    // call at the end.
    auto tags = impl_.Tags();
    const auto native = Orientation::NATIVE;

    auto storeQvs = [&](BamRecordTag tag, const QualityValues& values) {
        const auto cut = CutToBaseWindow(std::vector<uint8_t>(values), clipFrom, clipLength);
        tags[BamRecordTags::LabelFor(tag)] = QualityValues{cut}.Fastq();
    };
    auto storeBases = [&](BamRecordTag tag, const std::string& values) {
        tags[BamRecordTags::LabelFor(tag)] = CutToBaseWindow(values, clipFrom, clipLength);
    };
    auto storeFrames = [&](BamRecordTag tag, const Frames& frames, FrameCodec codec) {
        // Tags with any other codec keep their existing entry unchanged.
        if (codec == FrameCodec::Frames) {
            tags[BamRecordTags::LabelFor(tag)] =
                CutToBaseWindow(frames.Data(), clipFrom, clipLength);
        } else if (codec == FrameCodec::CodecV1) {
            tags[BamRecordTags::LabelFor(tag)] =
                CutToBaseWindow(Frames::Encode(frames.Data()), clipFrom, clipLength);
        }
    };

    if (HasDeletionQV()) storeQvs(BamRecordTag::DELETION_QV, DeletionQV(native));
    if (HasInsertionQV()) storeQvs(BamRecordTag::INSERTION_QV, InsertionQV(native));
    if (HasMergeQV()) storeQvs(BamRecordTag::MERGE_QV, MergeQV(native));
    if (HasSubstitutionQV()) storeQvs(BamRecordTag::SUBSTITUTION_QV, SubstitutionQV(native));
    if (HasIPD()) storeFrames(BamRecordTag::IPD, IPD(native), ipdCodec);
    if (HasPulseWidth()) storeFrames(BamRecordTag::PULSE_WIDTH, PulseWidth(native), pwCodec);
    if (HasDeletionTag()) storeBases(BamRecordTag::DELETION_TAG, DeletionTag(native));
    if (HasSubstitutionTag())
        storeBases(BamRecordTag::SUBSTITUTION_TAG, SubstitutionTag(native));

    // Pulse tags hold one value per pulse rather than per base, so they are cut through the cache
    // built from 'pc'.
    if (HasPulseCall()) {
        CalculatePulse2BaseCache();
        const auto& cache = *p2bCache_;
        const auto all = PulseBehavior::ALL;
        auto cutQvs = [&](BamRecordTag tag, const QualityValues& values) {
            const auto cut =
                internal::CutToPulseWindow(std::vector<uint8_t>(values), cache, clipFrom, clipLength);
            tags[BamRecordTags::LabelFor(tag)] = QualityValues{cut}.Fastq();
        };
        auto cutBases = [&](BamRecordTag tag, const std::string& values) {
            tags[BamRecordTags::LabelFor(tag)] =
                internal::CutToPulseWindow(values, cache, clipFrom, clipLength);
        };
        auto cutPhotons = [&](BamRecordTag tag, const std::vector<float>& values) {
            // Photon values are cut as floats and turned back into 16-bit values for storage.
            tags[BamRecordTags::LabelFor(tag)] = internal::PhotonsToUInt16(
                internal::CutToPulseWindow(values, cache, clipFrom, clipLength));
        };
        auto cutFrames = [&](BamRecordTag tag, const Frames& frames) {
            tags[BamRecordTags::LabelFor(tag)] =
                internal::CutToPulseWindow(frames.Data(), cache, clipFrom, clipLength);
        };

        if (HasAltLabelQV()) cutQvs(BamRecordTag::ALT_LABEL_QV, AltLabelQV(native, false, false, all));
        if (HasLabelQV()) cutQvs(BamRecordTag::LABEL_QV, LabelQV(native, false, false, all));
        if (HasPulseMergeQV())
            cutQvs(BamRecordTag::PULSE_MERGE_QV, PulseMergeQV(native, false, false, all));
        if (HasAltLabelTag())
            cutBases(BamRecordTag::ALT_LABEL_TAG, AltLabelTag(native, false, false, all));
        // Not guarded by its own check, because HasPulseCall already holds inside this block.
        cutBases(BamRecordTag::PULSE_CALL, PulseCall(native, false, false, all));
        if (HasPkmean()) cutPhotons(BamRecordTag::PKMEAN, Pkmean(native, false, false, all));
        if (HasPkmid()) cutPhotons(BamRecordTag::PKMID, Pkmid(native, false, false, all));
        if (HasPkmean2()) cutPhotons(BamRecordTag::PKMEAN_2, Pkmean2(native, false, false, all));
        if (HasPkmid2()) cutPhotons(BamRecordTag::PKMID_2, Pkmid2(native, false, false, all));
        if (HasPrePulseFrames())
            cutFrames(BamRecordTag::PRE_PULSE_FRAMES, PrePulseFrames(native, false, false, all));
        if (HasPulseCallWidth())
            cutFrames(BamRecordTag::PULSE_CALL_WIDTH, PulseCallWidth(native, false, false, all));
        if (HasStartFrame())
            tags[BamRecordTags::LabelFor(BamRecordTag::START_FRAME)] = internal::CutToPulseWindow(
                StartFrame(native, false, false, all), cache, clipFrom, clipLength);
    }

    // Any throw from a cut above happens before this line, so the record's tags stay unchanged.
    impl_.Tags(tags);
    // "pc" has been cut: the cache no longer describes it.
    DropPulse2BaseCache();
}

}  // namespace BAM
}  // namespace Zorvik
