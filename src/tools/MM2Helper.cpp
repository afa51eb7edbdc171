#include "MM2Helper.h"

#include <cstdlib>
#include <vector>

#include "record/Cigar.h"
#include "record/Strand.h"
#include "sierra/ClusterTasks.h"

namespace Zorvik {

namespace {

// minimap2's working memory of one thread; made on the thread's first
// alignment and released when the thread ends, so pool workers keep theirs
// across tasks.
struct ThreadBuffer
{
    ThreadBuffer()
        : Buffer{mm_tbuf_init()}
    {}
    ~ThreadBuffer() { mm_tbuf_destroy(Buffer); }
    ThreadBuffer(const ThreadBuffer&) = delete;
    ThreadBuffer& operator=(const ThreadBuffer&) = delete;
    mm_tbuf_t* Buffer;
};

mm_tbuf_t* CurrentThreadBuffer()
{
    thread_local ThreadBuffer buffer;
    return buffer.Buffer;
}

void FreeAlignments(int32_t count, mm_reg1_t* alignments)
{
    if (!alignments) return;
    for (int32_t i = 0; i < count; ++i)
        std::free(alignments[i].p);
    std::free(alignments);
}

}  // namespace

ReadMapping::ReadMapping(std::unique_ptr<BAM::BamRecord> record, int32_t seedIndex,
                         int32_t targetId, int32_t targetMergeIndex, float coverage)
    : Record{std::move(record)}
    , SeedIndex{seedIndex}
    , TargetId{targetId}
    , TargetMergeIndex{targetMergeIndex}
    , Coverage{coverage}
{}

ReadMapping ReadMapping::Link(int32_t targetId)
{
    return {nullptr, -1, targetId, -1, 1.0f};
}

MM2Result::MM2Result(int32_t numAlignments, mm_reg1_t* alignments, std::shared_ptr<Read> query)
    : NumAlignments{numAlignments}
    , Alignments{alignments}
    , Query{std::move(query)}
{}

MM2Result::MM2Result(MM2Result&& other) noexcept
    : NumAlignments{other.NumAlignments}
    , Alignments{other.Alignments}
    , Query{std::move(other.Query)}
{
    other.NumAlignments = 0;
    other.Alignments = nullptr;
}

MM2Result::~MM2Result()
{
    FreeAlignments(NumAlignments, Alignments);
}

bool MM2Result::ValidAlignment(int i) const
{
    if (i < 0 || i >= NumAlignments)
        internal::FatalExit("ValidAlignment",
                            "OUT OF BOUND! Please report this error along with the data used.");
    const mm_reg1_t& alignment = Alignments[i];
    // BAM stores the operation count in 16 bits.
    return alignment.p != nullptr && alignment.p->n_cigar < 65536;
}

BAM::BamRecord MM2Result::MapRecord(int i) const
{
    const mm_reg1_t& alignment = Alignments[i];
    const BAM::Cigar cigar{ToBamCigar(alignment, static_cast<int>(Query->Length))};
    BAM::BamRecord record{*Query->Record};
    record.Map(alignment.rid, alignment.rs,
               alignment.rev ? BAM::Strand::REVERSE : BAM::Strand::FORWARD, cigar,
               static_cast<uint8_t>(alignment.mapq));
    return record;
}

MM2Aligner::MM2Aligner(const std::vector<std::pair<std::string, std::string>>& references,
                       const AlignMode& mode, int /*threads*/)
{
    // minimap2 2.24 keeps its index-option initialiser private; the preset
    // setter with no preset fills both option sets with the defaults.
    mm_set_opt(nullptr, &indexOptions_, &mapOptions_);
    switch (mode) {
        case FINE_ALIGN:
            indexOptions_.k = 15, indexOptions_.w = 5, mapOptions_.bw = 50;
            mapOptions_.flag |= MM_F_CIGAR;
            break;
        case COARSE_ALIGN:
            indexOptions_.k = 19, indexOptions_.w = 10, mapOptions_.bw = 50;
            mapOptions_.flag |= MM_F_CIGAR;
            break;
        case FINE_CHAIN:
            indexOptions_.k = 15, indexOptions_.w = 5, mapOptions_.bw = 10;
            mapOptions_.flag |= MM_F_NO_LJOIN;
            break;
        case COARSE_CHAIN:
            indexOptions_.k = 19, indexOptions_.w = 10, mapOptions_.bw = 10;
            mapOptions_.flag |= MM_F_NO_LJOIN;
            break;
        default:
            internal::FatalExit("MM2Aligner", "Unknown AlignMode.");
    }
    mapOptions_.flag |= MM_F_NO_DIAG | MM_F_SOFTCLIP;
    mapOptions_.max_gap = 500;
    mapOptions_.max_chain_skip = 15;
    // Older minimap2 releases joined neighbouring chains across a gap of up
    // to max_join_long (longer axis) and max_join_short (shorter axis) bases,
    // both meant to be 500 here. 2.24 has neither option: a second chaining
    // pass over all anchors with the wider band bw_long (default 20,000; run
    // only when bw_long > bw and MM_F_NO_LJOIN is off) does that joining, and
    // the gap it may bridge is bounded by max_gap (500 above, both axes).
    // Even a 500-base bound would join a read that lacks an exon to one that
    // has it, so the band is never widened: bw_long = bw keeps a skipped exon
    // longer than the band out of every chain, and one within the band leaves
    // a gap in the alignment that the dense-gap test of seed alignment
    // rejects. Skipping that pass also spares a second sort of the anchors.
    mapOptions_.bw_long = mapOptions_.bw;
    mapOptions_.zdrop = 100;

    const size_t n = references.size();
    std::vector<const char*> sequences(n + 1, nullptr);
    std::vector<const char*> names(n + 1, nullptr);
    for (size_t i = 0; i < n; ++i) {
        names[i] = references[i].first.c_str();
        sequences[i] = references[i].second.c_str();
    }
    // minimap2 copies the sequences and names into its index. The thread
    // count goes unused: the in-memory build takes none, and the threaded
    // builder reads a file and still finds the minimizers on one thread (fed
    // the same sequences it built the same index no faster).
    index_ = mm_idx_str(indexOptions_.w, indexOptions_.k, 1, 0, static_cast<int>(n),
                        sequences.data(), names.data());
    mm_mapopt_update(&mapOptions_, index_);
}

MM2Aligner::~MM2Aligner()
{
    if (index_) mm_idx_destroy(index_);
}

MM2Result MM2Aligner::Align(const std::shared_ptr<Read>& query) const
{
    mm_tbuf_t* buffer = CurrentThreadBuffer();
    const std::string sequence = query->Sequence;
    const std::string name = query->Name;
    int count = 0;
    mm_reg1_t* alignments = mm_map(index_, static_cast<int>(sequence.size()), sequence.c_str(),
                                   &count, buffer, &mapOptions_, name.c_str());
    return MM2Result{count, alignments, query};
}

std::vector<BAM::CigarOperation> ToBamCigar(const mm_reg1_t& alignment, int queryLength)
{
    std::vector<BAM::CigarOperation> cigar;
    if (!alignment.p) return cigar;
    int leading = alignment.qs;
    int trailing = queryLength - alignment.qe;
    if (alignment.rev) std::swap(leading, trailing);

    static constexpr char kOperations[] = "MIDN=X";
    cigar.reserve(alignment.p->n_cigar + 2);
    if (leading != 0) cigar.emplace_back('S', static_cast<uint32_t>(leading));
    for (uint32_t i = 0; i < alignment.p->n_cigar; ++i) {
        const uint32_t op = alignment.p->cigar[i];
        cigar.emplace_back(kOperations[op & 0xF], op >> 4);
    }
    if (trailing != 0) cigar.emplace_back('S', static_cast<uint32_t>(trailing));
    return cigar;
}

bool HasDenseGapWindow(const std::vector<BAM::CigarOperation>& cigar, int limit)
{
    constexpr int kWindow = 20;
    int window[kWindow] = {};
    int slot = 0;
    int sum = 0;
    for (const auto& op : cigar) {
        const auto type = op.Type();
        const int isGap = (type == BAM::CigarOperationType::INSERTION ||
                           type == BAM::CigarOperationType::DELETION ||
                           type == BAM::CigarOperationType::REFERENCE_SKIP)
                              ? 1
                              : 0;
        for (uint32_t i = 0; i < op.Length(); ++i) {
            sum += isGap - window[slot];
            window[slot] = isGap;
            slot = (slot + 1) % kWindow;
            if (sum > limit) return true;
            // Once the window holds only this operation, later positions of
            // the same operation cannot change the sum.
            if (i >= kWindow && isGap == 0) break;
        }
    }
    return false;
}

bool HasDenseGapWindow(const BAM::BamRecord& record, int limit)
{
    return HasDenseGapWindow(record.CigarData(false), limit);
}

}  // namespace Zorvik
