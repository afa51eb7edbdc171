/*
 * Wraps an htslib bam1_t held by shared pointer and edits its variable-length data block in place:
 * the name, then the CIGAR, the 4-bit packed sequence, the qualities and the tag block. Every edit
 * finds the part offsets with CheckedLayout and resizes one part with ResizePart, which shifts
 * everything behind it. A cache of two-character tag codes mapped to offsets of their type bytes
 * in the tag block is rebuilt by UpdateTagMap after each tag change. Each rebuild, copy or reset
 * also takes a new value from a process-wide counter, so holders can tell that the data changed.
 * Without native long-CIGAR support, CIGARs of more than 65535 operations are kept in the CG tag
 * behind a placeholder.
 */
#include "record/BamRecordImpl.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <htslib/hts.h>

#include "record/BamRecordTags.h"
#include "record/BamTagCodec.h"

namespace Zorvik {
namespace BAM {
namespace internal {

// A null record is ignored.
void HtslibRecordDeleter::operator()(bam1_t* b) const
{
    if (b) bam_destroy1(b);
}

}  // namespace internal

namespace {

// Starting size in bytes of a new record's data block.
constexpr uint32_t InitialDataSize = 2048;
// l_data is an int, so the data block can never grow past INT_MAX bytes.
constexpr size_t MaxDataSize = INT_MAX;

// Shared by all records and atomic, so records that change at the same time still get distinct
// generations.
std::atomic<uint64_t> GenerationCounter{0};

[[noreturn]] void ThrowMalformed(const std::string& what)
{
    throw std::runtime_error{"malformed BAM record: " + what};
}

// Packs two characters high byte first, the same packing UpdateTagMap uses: "AB" gives 0x4142.
uint16_t TagCode(const char* name)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(name[0]) << 8 |
                                 static_cast<uint8_t>(name[1]));
}

std::shared_ptr<bam1_t> NewRecord()
{
    bam1_t* b = bam_init1();
    if (b == nullptr) throw std::runtime_error{"could not allocate BAM record"};
    return std::shared_ptr<bam1_t>{b, internal::HtslibRecordDeleter{}};
}

// The 4-bit code of every sequence character, as htslib packs them.
uint8_t EncodeBase(char c) { return seq_nt16_table[static_cast<uint8_t>(c)]; }

}  // namespace

// Builds an empty, unmapped record.
BamRecordImpl::BamRecordImpl() { InitializeData(); }

// A null rawRecord leaves the empty default record.
BamRecordImpl::BamRecordImpl(const bam1_t* rawRecord)
{
    InitializeData();
    if (rawRecord != nullptr && bam_copy1(d_.get(), rawRecord) == nullptr)
        throw std::runtime_error{"could not copy BAM record"};
}

// A deep copy with its own generation. The tag offsets are copied because the copied block is
// byte-for-byte the same.
BamRecordImpl::BamRecordImpl(const BamRecordImpl& other)
    : tagOffsets_{other.tagOffsets_}, generation_{++GenerationCounter}
{
    bam1_t* b = bam_dup1(other.d_.get());
    if (b == nullptr) throw std::runtime_error{"could not copy BAM record"};
    d_.reset(b, internal::HtslibRecordDeleter{});
}

// The moved-to object keeps the same generation because the data is the same. The source's tag map
// is cleared so that it cannot describe data it no longer holds.
BamRecordImpl::BamRecordImpl(BamRecordImpl&& other) noexcept
    : d_{std::move(other.d_)},
      tagOffsets_{std::move(other.tagOffsets_)},
      generation_{other.generation_}
{
    other.tagOffsets_.clear();
}

BamRecordImpl& BamRecordImpl::operator=(const BamRecordImpl& other)
{
    if (this == &other) return *this;
    // A moved-from object has no record, so it needs one before copying into it.
    if (!d_) InitializeData();
    // Copy into our own htslib record: holders of our handle see the change.
    if (bam_copy1(d_.get(), other.d_.get()) == nullptr)
        throw std::runtime_error{"could not copy BAM record"};
    tagOffsets_ = other.tagOffsets_;
    // A new generation, even though the content now equals other's.
    generation_ = ++GenerationCounter;
    return *this;
}

BamRecordImpl& BamRecordImpl::operator=(BamRecordImpl&& other) noexcept
{
    if (this == &other) return *this;
    // Unlike copy assignment, this replaces the handle itself: holders of the old handle keep the
    // old data.
    d_ = std::move(other.d_);
    tagOffsets_ = std::move(other.tagOffsets_);
    generation_ = other.generation_;
    other.tagOffsets_.clear();
    return *this;
}

BamRecordImpl::~BamRecordImpl() = default;

void BamRecordImpl::InitializeData()
{
    auto record = NewRecord();
    // htslib frees the data block with free(): allocate it the same way.
    auto* data = static_cast<uint8_t*>(std::calloc(InitialDataSize, 1));
    if (data == nullptr) throw std::runtime_error{"could not allocate BAM record data"};
    bam1_t* b = record.get();
    b->data = data;
    b->m_data = InitialDataSize;
    // The four calloc-zeroed bytes make an empty name: one NUL terminator plus three padding NULs,
    // which l_qname and l_extranul describe.
    b->l_data = 4;
    b->core.tid = -1;
    b->core.pos = -1;
    b->core.mtid = -1;
    b->core.mpos = -1;
    b->core.qual = 255;
    // The new record is unmapped with no positions, and its mapping quality is 255.
    b->core.flag = BAM_FUNMAP;
    b->core.l_qname = 4;
    b->core.l_extranul = 3;
    d_ = std::move(record);
    tagOffsets_.clear();
    generation_ = ++GenerationCounter;
}

// Callers set l_data to the size they need before calling. The block only grows, to the next power
// of two: 3000 bytes gives 4096.
void BamRecordImpl::MaybeReallocData()
{
    bam1_t* b = d_.get();
    if (b->l_data < 0) ThrowMalformed("negative data length");
    const auto needed = static_cast<uint64_t>(b->l_data);
    if (b->m_data >= needed) return;
    uint64_t size = 1;
    while (size < needed)
        size <<= 1;
    auto* data = static_cast<uint8_t*>(std::realloc(b->data, size));
    if (data == nullptr) throw std::runtime_error{"could not allocate BAM record data"};
    b->data = data;
    // needed is at most INT_MAX, so size is at most 2^31 and fits in 32 bits.
    b->m_data = static_cast<uint32_t>(size);
}

// Moves everything behind the part [partOffset, partOffset + oldSize) so
// that the part gets newSize bytes. The block is grown before anything is
// moved, so a failed allocation leaves the record as it was.
void BamRecordImpl::ResizePart(size_t partOffset, size_t oldSize, size_t newSize)
{
    bam1_t* b = d_.get();
    const auto oldLength = static_cast<size_t>(b->l_data);
    const auto newLength = static_cast<uint64_t>(oldLength) - oldSize + newSize;
    if (newLength > MaxDataSize) throw std::runtime_error{"BAM record data too large"};
    const int savedLength = b->l_data;
    // While bytes are moved, l_data covers both the old and the new length, so MaybeReallocData
    // sizes the block for whichever is larger.
    b->l_data = static_cast<int>(std::max<uint64_t>(newLength, oldLength));
    try {
        MaybeReallocData();
    } catch (...) {
        b->l_data = savedLength;
        throw;
    }
    // Worked example: l_data 100 and a part at 36 of size 8 leave a 56-byte tail. Growing the part
    // to 12 moves the tail to 48 and makes l_data 104.
    const size_t tail = oldLength - partOffset - oldSize;
    std::memmove(b->data + partOffset + newSize, b->data + partOffset + oldSize, tail);
    b->l_data = static_cast<int>(newLength);
}

// Offsets follow the BAM layout. With l_qname 8, n_cigar 3 and l_qseq 5, the CIGAR starts at 8,
// the sequence at 20, the qualities at 23 and the tags at 28.
BamRecordImpl::Layout BamRecordImpl::CheckedLayout() const
{
    const bam1_t* b = d_.get();
    const auto& c = b->core;
    if (b->l_data < 0 || b->core.l_qseq < 0) ThrowMalformed("negative length");
    Layout layout{};
    layout.end = static_cast<size_t>(b->l_data);
    layout.cigar = c.l_qname;
    layout.seq = layout.cigar + 4 * static_cast<size_t>(c.n_cigar);
    layout.qual = layout.seq + (static_cast<size_t>(c.l_qseq) + 1) / 2;
    layout.tags = layout.qual + static_cast<size_t>(c.l_qseq);
    // Every reader and writer uses these offsets, so a record whose fixed parts overrun l_data
    // throws here rather than being read out of bounds.
    if (layout.tags > layout.end) ThrowMalformed("its fields are longer than its data");
    return layout;
}

// Core fields

uint32_t BamRecordImpl::Bin() const { return d_->core.bin; }
BamRecordImpl& BamRecordImpl::Bin(uint32_t bin)
{
    // htslib keeps the bin in 16 bits, so higher bits are dropped.
    d_->core.bin = static_cast<uint16_t>(bin);
    return *this;
}
uint32_t BamRecordImpl::Flag() const { return d_->core.flag; }
BamRecordImpl& BamRecordImpl::Flag(uint32_t flag)
{
    // Only the low 16 bits are stored.
    d_->core.flag = static_cast<uint16_t>(flag);
    return *this;
}
int32_t BamRecordImpl::InsertSize() const { return static_cast<int32_t>(d_->core.isize); }
BamRecordImpl& BamRecordImpl::InsertSize(int32_t iSize)
{
    d_->core.isize = iSize;
    return *this;
}
uint8_t BamRecordImpl::MapQuality() const { return d_->core.qual; }
BamRecordImpl& BamRecordImpl::MapQuality(uint8_t mapQuality)
{
    d_->core.qual = mapQuality;
    return *this;
}
int32_t BamRecordImpl::MatePosition() const { return static_cast<int32_t>(d_->core.mpos); }
BamRecordImpl& BamRecordImpl::MatePosition(int32_t pos)
{
    d_->core.mpos = pos;
    return *this;
}
int32_t BamRecordImpl::MateReferenceId() const { return d_->core.mtid; }
BamRecordImpl& BamRecordImpl::MateReferenceId(int32_t id)
{
    d_->core.mtid = id;
    return *this;
}
int32_t BamRecordImpl::Position() const { return static_cast<int32_t>(d_->core.pos); }
BamRecordImpl& BamRecordImpl::Position(int32_t pos)
{
    d_->core.pos = pos;
    return *this;
}
int32_t BamRecordImpl::ReferenceId() const { return d_->core.tid; }
BamRecordImpl& BamRecordImpl::ReferenceId(int32_t id)
{
    d_->core.tid = id;
    return *this;
}

bool BamRecordImpl::IsMapped() const { return (d_->core.flag & BAM_FUNMAP) == 0; }
BamRecordImpl& BamRecordImpl::SetMapped(bool ok)
{
    // Only the flag bit changes; the reference id and position stay as they are.
    if (ok)
        d_->core.flag &= static_cast<uint16_t>(~BAM_FUNMAP);
    else
        d_->core.flag |= BAM_FUNMAP;
    return *this;
}
bool BamRecordImpl::IsReverseStrand() const { return (d_->core.flag & BAM_FREVERSE) != 0; }
BamRecordImpl& BamRecordImpl::SetReverseStrand(bool ok)
{
    if (ok)
        d_->core.flag |= BAM_FREVERSE;
    else
        d_->core.flag &= static_cast<uint16_t>(~BAM_FREVERSE);
    return *this;
}

// Read name

std::string BamRecordImpl::Name() const
{
    const auto layout = CheckedLayout();
    const auto* name = reinterpret_cast<const char*>(d_->data);
    // The length is bounded by the name part, so a name without a NUL stops at the CIGAR offset.
    const size_t length = strnlen(name, layout.cigar);
    return std::string{name, length};
}

BamRecordImpl& BamRecordImpl::Name(const std::string& name)
{
    // The BAM file stores the name length (with its NUL) in one byte; the
    // padding below can add up to four NULs, so 250 characters is the limit.
    if (name.size() > MaxNameLength)
        throw std::runtime_error{"BAM record name is too long: " + std::to_string(name.size()) +
                                 " characters, at most " + std::to_string(MaxNameLength) +
                                 " are allowed"};
    const auto layout = CheckedLayout();
    const size_t withNul = name.size() + 1;
    // This gives 1 to 4 extra NULs: "read1" has withNul 6, so 2 are added for a size of 8; withNul
    // 8 adds 4 for a size of 12.
    const size_t extraNuls = 4 - (withNul % 4);
    const size_t newSize = withNul + extraNuls;
    // Only the name part changes size; the CIGAR, sequence and tags shift behind it.
    ResizePart(0, layout.cigar, newSize);
    bam1_t* b = d_.get();
    b->core.l_qname = static_cast<uint16_t>(newSize);
    b->core.l_extranul = static_cast<uint8_t>(extraNuls);
    std::memcpy(b->data, name.data(), name.size());
    // Writes the terminator and the padding.
    std::memset(b->data + name.size(), 0, 1 + extraNuls);
    return *this;
}

// Sequence and qualities

int32_t BamRecordImpl::SequenceLength() const { return d_->core.l_qseq; }

std::string BamRecordImpl::Sequence() const
{
    // Indexed by htslib's 4-bit base codes.
    static constexpr char Bases[] = "=ACMGRSVTWYHKDBN";
    const auto layout = CheckedLayout();
    const size_t length = static_cast<size_t>(d_->core.l_qseq);
    const uint8_t* packed = d_->data + layout.seq;
    std::string result(length, '\0');
    for (size_t i = 0; i < length; ++i) {
        const uint8_t byte = packed[i / 2];
        // The first base of each pair sits in the high nibble: byte 0x12 reads as "AC".
        result[i] = Bases[(i % 2 == 0) ? (byte >> 4) : (byte & 0xF)];
    }
    return result;
}

QualityValues BamRecordImpl::Qualities() const
{
    const auto layout = CheckedLayout();
    const size_t length = static_cast<size_t>(d_->core.l_qseq);
    const uint8_t* qual = d_->data + layout.qual;
    // A first byte of 0xFF marks absent qualities in BAM, and gives an empty result.
    if (length == 0 || qual[0] == 0xFF) return {};
    QualityValues result(length);
    for (size_t i = 0; i < length; ++i)
        result[i] = std::min<uint8_t>(qual[i], 93);
    return result;
}

BamRecordImpl& BamRecordImpl::SetSequenceAndQualities(const std::string& sequence,
                                                      const std::string& qualities)
{
    // Empty qualities are allowed and are stored as absent.
    if (!qualities.empty() && qualities.size() != sequence.size())
        throw std::runtime_error{"If QUAL provided, must be of the same length as SEQ"};
    return SetSequenceAndQualities(sequence.data(), sequence.size(),
                                   qualities.empty() ? nullptr : qualities.data());
}

BamRecordImpl& BamRecordImpl::SetSequenceAndQualities(const char* sequence,
                                                      size_t sequenceLength,
                                                      const char* qualities)
{
    if (sequenceLength > static_cast<size_t>(INT32_MAX))
        throw std::runtime_error{"BAM record sequence too long"};
    const auto layout = CheckedLayout();
    // The sequence and qualities are replaced together as one part.
    const size_t oldSize = layout.tags - layout.seq;
    const size_t packedSize = (sequenceLength + 1) / 2;
    ResizePart(layout.seq, oldSize, packedSize + sequenceLength);
    bam1_t* b = d_.get();
    b->core.l_qseq = static_cast<int32_t>(sequenceLength);

    uint8_t* packed = b->data + layout.seq;
    // Zeroed because the loop below ORs the nibbles in.
    std::memset(packed, 0, packedSize);
    for (size_t i = 0; i < sequenceLength; ++i)
        packed[i / 2] |= static_cast<uint8_t>(EncodeBase(sequence[i]) << ((i % 2 == 0) ? 4 : 0));

    uint8_t* qual = packed + packedSize;
    // Absent qualities are filled with 0xFF, which Qualities reads back as empty.
    if (qualities == nullptr || sequenceLength == 0 || qualities[0] == '\0') {
        std::memset(qual, 0xFF, sequenceLength);
    } else {
        for (size_t i = 0; i < sequenceLength; ++i)
            qual[i] = static_cast<uint8_t>(qualities[i] - 33);
    }
    return *this;
}

// encodedSequence must already be nibble-packed; exactly (rawSequenceLength + 1) / 2 bytes are
// copied from it.
BamRecordImpl& BamRecordImpl::SetPreencodedSequenceAndQualities(const char* encodedSequence,
                                                                size_t rawSequenceLength,
                                                                const char* qualities)
{
    if (rawSequenceLength > static_cast<size_t>(INT32_MAX))
        throw std::runtime_error{"BAM record sequence too long"};
    const auto layout = CheckedLayout();
    const size_t oldSize = layout.tags - layout.seq;
    const size_t packedSize = (rawSequenceLength + 1) / 2;
    ResizePart(layout.seq, oldSize, packedSize + rawSequenceLength);
    bam1_t* b = d_.get();
    b->core.l_qseq = static_cast<int32_t>(rawSequenceLength);
    uint8_t* packed = b->data + layout.seq;
    if (packedSize > 0) std::memcpy(packed, encodedSequence, packedSize);
    uint8_t* qual = packed + packedSize;
    if (qualities == nullptr || rawSequenceLength == 0 || qualities[0] == '\0') {
        std::memset(qual, 0xFF, rawSequenceLength);
    } else {
        for (size_t i = 0; i < rawSequenceLength; ++i)
            qual[i] = static_cast<uint8_t>(qualities[i] - 33);
    }
    return *this;
}

// CIGAR

Cigar BamRecordImpl::CigarData() const
{
    // Decodes the stored operations. When a CG placeholder is stored, the real CIGAR is read from
    // the tag instead.
    const auto layout = CheckedLayout();
    const bam1_t* b = d_.get();
    const uint32_t* ops = reinterpret_cast<const uint32_t*>(b->data + layout.cigar);
    const size_t count = b->core.n_cigar;

    // Without native support htslib hands over the placeholder; the real
    // alignment then sits in "CG".
    if (!internal::HasNativeLongCigarSupport && count > 0 && b->core.tid >= 0 &&
        b->core.pos >= 0) {
        uint32_t first;
        std::memcpy(&first, ops, sizeof(first));
        if (bam_cigar_op(first) == BAM_CSOFT_CLIP &&
            static_cast<int64_t>(bam_cigar_oplen(first)) == b->core.l_qseq) {
            const auto cg = TagValue(BamRecordTag::LONG_CIGAR);
            if (cg.Type() == TagType::UINT32_ARRAY) {
                const auto& values = boost::get<std::vector<uint32_t>>(cg.Data());
                if (!values.empty()) return internal::CigarFromRawOps(values.data(), values.size());
            }
        }
    }

    // The CIGAR part of htslib's data is 4-byte aligned, but copy to be safe
    // with records built elsewhere.
    std::vector<uint32_t> raw(count);
    if (count > 0) std::memcpy(raw.data(), ops, count * sizeof(uint32_t));
    return internal::CigarFromRawOps(raw.data(), raw.size());
}

namespace {

uint32_t PackCigarOp(const CigarOperation& op)
{
    const auto type = static_cast<int32_t>(op.Type());
    // A type outside 0..9 or a length beyond 28 bits cannot be packed
    // without turning into another operation.
    if (type < 0 || type > 9)
        throw std::runtime_error{"invalid CIGAR operation type: " + std::to_string(type)};
    if (op.Length() > (UINT32_MAX >> 4))
        throw std::runtime_error{"CIGAR operation length too large: " +
                                 std::to_string(op.Length())};
    // The length goes in the top 28 bits and the type in the low 4: 5M (type 0) packs to 0x50.
    return op.Length() << 4 | static_cast<uint32_t>(type);
}

// Summed in 64 bits and truncated to 32 bits on return.
uint32_t ReferenceLength(const Cigar& cigar)
{
    uint64_t length = 0;
    for (const auto& op : cigar)
        if (CigarOperation::ConsumesReference(op.Type())) length += op.Length();
    return static_cast<uint32_t>(length);
}

std::vector<uint32_t> PackCigar(const Cigar& cigar)
{
    std::vector<uint32_t> packed;
    packed.reserve(cigar.size());
    for (const auto& op : cigar)
        packed.push_back(PackCigarOp(op));
    return packed;
}

}  // namespace

void BamRecordImpl::SetCigarOps(const Cigar& cigar) { StorePackedCigar(PackCigar(cigar)); }

void BamRecordImpl::StorePackedCigar(const std::vector<uint32_t>& packed)
{
    // Keeps 4 * size within MaxDataSize, so the byte count cannot overflow.
    if (packed.size() > MaxDataSize / 4) throw std::runtime_error{"BAM record data too large"};

    const auto layout = CheckedLayout();
    // Replaces the whole CIGAR part, which is the bytes from the CIGAR offset up to the sequence
    // offset.
    ResizePart(layout.cigar, layout.seq - layout.cigar, 4 * packed.size());
    bam1_t* b = d_.get();
    b->core.n_cigar = static_cast<uint32_t>(packed.size());
    if (!packed.empty())
        std::memcpy(b->data + layout.cigar, packed.data(), 4 * packed.size());
}

BamRecordImpl& BamRecordImpl::CigarData(const Cigar& cigar)
{
    // Pack before anything changes: an operation that cannot be stored must
    // not cost the record its "CG" tag.
    auto packed = PackCigar(cigar);
    // The BAM file stores the operation count in 16 bits, so at most 65535 operations fit without
    // the CG tag.
    if (internal::HasNativeLongCigarSupport || cigar.size() <= 65535) {
        // A stale CG is removed so that it is not read in place of the new operations.
        if (HasTag(BamRecordTag::LONG_CIGAR)) RemoveTag(BamRecordTag::LONG_CIGAR);
        StorePackedCigar(packed);
        return *this;
    }

    // Build the whole placeholder before changing anything.
    Cigar placeholder;
    // The placeholder spans the same reference length as the real CIGAR: a 100-base read over 150
    // reference bases gives 100S150N.
    placeholder.emplace_back(CigarOperationType::SOFT_CLIP,
                             static_cast<uint32_t>(d_->core.l_qseq));
    placeholder.emplace_back(CigarOperationType::REFERENCE_SKIP, ReferenceLength(cigar));
    const Tag cg{std::move(packed)};
    if (HasTag(BamRecordTag::LONG_CIGAR))
        EditTag(BamRecordTag::LONG_CIGAR, cg);
    else
        AddTag(BamRecordTag::LONG_CIGAR, cg);
    // The placeholder is stored only after CG holds the real operations.
    SetCigarOps(placeholder);
    return *this;
}

// Reads the stored operations, so with a placeholder the result is its N length, which equals the
// real reference length.
int64_t BamRecordImpl::CigarReferenceLength() const
{
    const auto layout = CheckedLayout();
    const uint8_t* ops = d_->data + layout.cigar;
    int64_t length = 0;
    for (size_t i = 0; i < d_->core.n_cigar; ++i) {
        uint32_t op;
        std::memcpy(&op, ops + 4 * i, sizeof(op));
        // In htslib's type bits, bit 2 marks operations that consume reference.
        if (bam_cigar_type(bam_cigar_op(op)) & 2) length += bam_cigar_oplen(op);
    }
    return length;
}

BamRecordImpl& BamRecordImpl::CigarData(const std::string& cigarString)
{
    return CigarData(Cigar::FromStdString(cigarString));
}

// Tags

bool BamRecordImpl::TagNameIsValid(const std::string& name) const { return name.size() == 2; }

void BamRecordImpl::UpdateTagMap() const
{
    // Every rebuild takes a new generation.
    generation_ = ++GenerationCounter;
    // Known codes are set to -1 rather than erased, so removed tags read as absent. A record with
    // no tags leaves the map empty, so TagOffset rebuilds it on each call.
    for (auto& entry : tagOffsets_)
        entry.second = -1;

    const auto layout = CheckedLayout();
    const uint8_t* block = d_->data + layout.tags;
    const size_t length = layout.end - layout.tags;
    size_t pos = 0;
    while (pos < length) {
        if (length - pos < 3)
            throw std::runtime_error{"malformed BAM tag block: tag field is cut short"};
        const auto code = static_cast<uint16_t>(block[pos] << 8 | block[pos + 1]);
        const size_t typeOffset = pos + 2;
        // The field size counts from the type byte to the end of the value, so pos lands on the
        // next field's name.
        const size_t fieldSize = internal::TagFieldValueSize(block, length, typeOffset);
        if (typeOffset > static_cast<size_t>(INT32_MAX))
            throw std::runtime_error{"malformed BAM tag block: too long"};
        // Offsets are relative to the start of the tag block and point at the type byte.
        tagOffsets_[code] = static_cast<int32_t>(typeOffset);
        pos = typeOffset + fieldSize;
    }
}

// Changes whenever the record is reset or copied, or its tag map is rebuilt.
uint64_t BamRecordImpl::DataGeneration() const { return generation_; }

// Holders of this handle see later in-place edits to the record.
std::shared_ptr<bam1_t> BamRecordImpl::RawData() const { return d_; }

int32_t BamRecordImpl::TagOffset(const std::string& tagName) const
{
    if (tagName.size() != 2) throw std::runtime_error{"invalid tag name size"};
    // The map is built lazily on first use; -1 means the tag is absent.
    if (tagOffsets_.empty()) UpdateTagMap();
    const auto found = tagOffsets_.find(TagCode(tagName.data()));
    return found == tagOffsets_.end() ? -1 : found->second;
}

bool BamRecordImpl::HasTag(const std::string& tagName) const
{
    if (!TagNameIsValid(tagName)) return false;
    return TagOffset(tagName) != -1;
}

bool BamRecordImpl::HasTag(BamRecordTag tag) const
{
    return HasTag(BamRecordTags::LabelFor(tag));
}

Tag BamRecordImpl::TagValue(const std::string& tagName) const
{
    if (!TagNameIsValid(tagName)) return {};
    const auto offset = TagOffset(tagName);
    if (offset < 0) return {};
    const auto layout = CheckedLayout();
    const size_t length = layout.end - layout.tags;
    // An offset past the tag block gives an empty Tag.
    if (static_cast<size_t>(offset) >= length) return {};
    const uint8_t* typePtr = d_->data + layout.tags + offset;
    // Decoding starts at the type byte and is limited to the bytes left in the block.
    return BamTagCodec::FromRawData(typePtr, length - static_cast<size_t>(offset));
}

Tag BamRecordImpl::TagValue(BamRecordTag tag) const
{
    return TagValue(BamRecordTags::LabelFor(tag));
}

TagCollection BamRecordImpl::Tags() const
{
    const auto layout = CheckedLayout();
    return BamTagCodec::Decode(d_->data + layout.tags, layout.end - layout.tags);
}

BamRecordImpl& BamRecordImpl::Tags(const TagCollection& tags)
{
    // Encoding happens first, so a failure leaves the record unchanged.
    const auto bytes = BamTagCodec::Encode(tags);
    const auto layout = CheckedLayout();
    // The whole tag block is replaced by the new encoding.
    ResizePart(layout.tags, layout.end - layout.tags, bytes.size());
    if (!bytes.empty()) std::memcpy(d_->data + layout.tags, bytes.data(), bytes.size());
    UpdateTagMap();
    return *this;
}

bool BamRecordImpl::AddTag(const std::string& tagName, const Tag& value)
{
    return AddTag(tagName, value, TagModifier::NONE);
}

bool BamRecordImpl::AddTag(BamRecordTag tag, const Tag& value)
{
    return AddTag(BamRecordTags::LabelFor(tag), value, TagModifier::NONE);
}

bool BamRecordImpl::AddTag(BamRecordTag tag, const Tag& value, TagModifier additionalModifier)
{
    return AddTag(BamRecordTags::LabelFor(tag), value, additionalModifier);
}

bool BamRecordImpl::AddTag(const std::string& tagName, const Tag& value,
                           TagModifier additionalModifier)
{
    // An existing tag is not overwritten; the call returns false instead.
    if (!TagNameIsValid(tagName) || HasTag(tagName)) return false;
    // An empty value has no type to write: the codec refuses it, so a caller
    // that adds nothing learns of it instead of finding the tag missing later.
    const auto bytes = BamTagCodec::ToRawData(value, additionalModifier);
    const auto type = BamTagCodec::TagTypeCode(value, additionalModifier);
    if (bytes.empty()) return false;
    if (bytes.size() > MaxDataSize) throw std::runtime_error{"BAM record data too large"};
    // The name, type and value are appended at the end of the block. The map is rebuilt before
    // throwing so that it matches whatever block remains.
    if (bam_aux_append(d_.get(), tagName.data(), static_cast<char>(type),
                       static_cast<int>(bytes.size()), bytes.data()) != 0) {
        UpdateTagMap();
        throw std::runtime_error{"could not add tag " + tagName + " to BAM record"};
    }
    UpdateTagMap();
    return true;
}

bool BamRecordImpl::EditTag(const std::string& tagName, const Tag& newValue)
{
    return EditTag(tagName, newValue, TagModifier::NONE);
}

bool BamRecordImpl::EditTag(BamRecordTag tag, const Tag& newValue)
{
    return EditTag(BamRecordTags::LabelFor(tag), newValue, TagModifier::NONE);
}

bool BamRecordImpl::EditTag(BamRecordTag tag, const Tag& newValue,
                            TagModifier additionalModifier)
{
    return EditTag(BamRecordTags::LabelFor(tag), newValue, additionalModifier);
}

bool BamRecordImpl::EditTag(const std::string& tagName, const Tag& newValue,
                            TagModifier additionalModifier)
{
    if (!TagNameIsValid(tagName)) return false;
    const auto offset = TagOffset(tagName);
    if (offset < 0) return false;

    // An empty value removes the tag and reports that nothing was written.
    if (newValue.IsNull() && newValue.Modifier() != TagModifier::ASCII_CHAR &&
        additionalModifier != TagModifier::ASCII_CHAR) {
        RemoveTag(tagName);
        return false;
    }

    // Encode first: when the value cannot be encoded the old tag stays.
    const auto bytes = BamTagCodec::ToRawData(newValue, additionalModifier);
    const auto type = BamTagCodec::TagTypeCode(newValue, additionalModifier);

    std::vector<uint8_t> field;
    field.reserve(3 + bytes.size());
    field.push_back(static_cast<uint8_t>(tagName[0]));
    field.push_back(static_cast<uint8_t>(tagName[1]));
    field.push_back(type);
    field.insert(field.end(), bytes.begin(), bytes.end());

    // Append the new field first (the only step that may allocate), then cut
    // the old one out: a failed allocation leaves the record as it was.
    const auto layout = CheckedLayout();
    const uint8_t* block = d_->data + layout.tags;
    const size_t blockLength = layout.end - layout.tags;
    // offset points at the type byte; stepping back 2 reaches the tag name.
    const size_t oldFieldStart = layout.tags + static_cast<size_t>(offset) - 2;
    // An 'i' tag, for example, is 2 name bytes plus 1 type byte plus 4 value bytes, 7 in all.
    const size_t oldFieldSize =
        2 + internal::TagFieldValueSize(block, blockLength, static_cast<size_t>(offset));
    // The new field is added after the old block end, so the old field's start and size stay
    // valid.
    ResizePart(layout.end, 0, field.size());
    std::memcpy(d_->data + layout.end, field.data(), field.size());
    // Cutting out the old field shifts the new one forward, so the edited tag ends up last in the
    // block.
    ResizePart(oldFieldStart, oldFieldSize, 0);
    UpdateTagMap();
    return true;
}

bool BamRecordImpl::RemoveTag(BamRecordTag tag) { return RemoveTag(BamRecordTags::LabelFor(tag)); }

bool BamRecordImpl::RemoveTag(const std::string& tagName)
{
    if (!TagNameIsValid(tagName)) return false;
    // The cached map is checked before htslib searches the block.
    if (TagOffset(tagName) < 0) return false;
    uint8_t* field = bam_aux_get(d_.get(), tagName.data());
    if (field == nullptr) return false;
    // The map is rebuilt whether or not the delete succeeded, so it matches the block as it now
    // stands.
    if (bam_aux_del(d_.get(), field) != 0) {
        UpdateTagMap();
        throw std::runtime_error{"could not remove tag " + tagName + " from BAM record"};
    }
    UpdateTagMap();
    return true;
}

}  // namespace BAM
}  // namespace Zorvik
