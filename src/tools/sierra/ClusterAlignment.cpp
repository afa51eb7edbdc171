// Seed alignment and the merging of reads and clusters.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MM2Helper.h"
#include "sierra/ClusterTasks.h"
#include "utility/Stopwatch.h"

namespace Zorvik {

namespace {

// Overhang and gap limits of one strictness level. An alignment must begin within StartLimit bases
// of both sequences' starts and end within EndOverhang bases of both ends. DenseGapLimit is passed
// to HasDenseGapWindow.
struct Thresholds
{
    int32_t StartLimit;
    int32_t EndOverhang;
    int DenseGapLimit;
};

// STRICT_ON halves every limit of STRICT_OFF. Any other value ends the process through FatalExit.
Thresholds ThresholdsFor(const StrictAlignment& strict)
{
    switch (strict) {
        case STRICT_OFF:
            return {100, 30, 10};
        case STRICT_ON:
            return {50, 15, 5};
        default:
            internal::FatalExit("AlignAgainstSeed", "UNKNOWN StrictAlignment");
    }
}

// Everything one batch needs; shared read-only by all batches of a call.
struct SeedAlignment
{
    // The aligner's references are the seeds in order, so an alignment's rid indexes Seeds.
    const MM2Aligner& Aligner;
    const ReadList& Seeds;
    BestAlignment Best;
    StoreMode Store;
    KeepBamRecords Keep;
    FailedMode Failed;
    Thresholds Limits;
    // Set only for align mode values below 2. It enables both the ValidAlignment test and the
    // dense-gap test.
    bool CigarChecks;

    // Only FAILED_RETRY filters here. A read that recorded failed seeds is aligned again only if
    // one of them compares equal to a seed of this call.
    bool ShouldAlign(const Read& query) const
    {
        if (Failed != FAILED_RETRY || query.Failed.empty()) return true;
        for (const auto& failedSeed : query.Failed)
            for (const auto& seed : Seeds)
                if (failedSeed == seed) return true;
        return false;
    }

    // The BAM record is built only under KEEP_RECORDS_ON, left null under KEEP_RECORDS_OFF, and
    // any other value exits. The mapping then goes to the query's Merged or Mapped list according
    // to Store. Each selected read sits in exactly one batch, so only one worker appends to a
    // given query.
    void Store1(const MM2Result& result, int i, float coverage) const
    {
        const mm_reg1_t& alignment = result.Alignments[i];
        const Read& target = *Seeds[alignment.rid];
        std::unique_ptr<BAM::BamRecord> record;
        if (Keep == KEEP_RECORDS_ON)
            record = std::make_unique<BAM::BamRecord>(result.MapRecord(i));
        else if (Keep != KEEP_RECORDS_OFF)
            internal::FatalExit("operator()",
                                "UNKNOWN Enum. Please report this error along with the data used.");
        ReadMapping mapping{std::move(record), alignment.rid, target.Id, target.MergeIndex,
                            coverage};
        Read& query = *result.Query;
        (Store == STORE_MERGED ? query.Merged : query.Mapped).push_back(std::move(mapping));
    }

    void AlignOne(const ReadPtr& query) const
    {
        if (!ShouldAlign(*query)) return;
        const MM2Result result = Aligner.Align(query);
        const int32_t queryLength = static_cast<int32_t>(query->Length);
        float bestScore = -1;
        int bestIndex = -1;
        float keptCoverage = 0;
        for (int i = 0; i < result.NumAlignments; ++i) {
            if (CigarChecks && !result.ValidAlignment(i)) continue;
            const mm_reg1_t& alignment = result.Alignments[i];
            const ReadPtr& target = Seeds[alignment.rid];
            // Self-hits are dropped by name, which matters when Merge aligns reads against
            // themselves.
            if (target->Name == query->Name) continue;
            // Reads are oriented by refine, so only a forward alignment says
            // that two reads come from one transcript; a reverse one pairs a
            // read with an antisense transcript or a misoriented read, whose
            // bases would enter the consensus unoriented.
            if (alignment.rev) continue;
            const int32_t targetLength = static_cast<int32_t>(target->Length);
            // Example with STRICT_OFF, a 1000-base target and a 900-base query: rs and qs must be
            // below 100, re above 970 and qe above 870.
            const bool overhangsOk = alignment.rs < Limits.StartLimit &&
                                     alignment.re > targetLength - Limits.EndOverhang &&
                                     alignment.qs < Limits.StartLimit &&
                                     alignment.qe > queryLength - Limits.EndOverhang;
            if (!overhangsOk) {
                // Only the overhang test records a failed seed, and only under FAILED_RECORD.
                if (Failed == FAILED_RECORD) query->Failed.push_back(target);
                continue;
            }
            const double span = alignment.re - alignment.rs;
            if (CigarChecks &&
                HasDenseGapWindow(ToBamCigar(alignment, queryLength), Limits.DenseGapLimit))
                continue;
            // Example: span 900, mlen 850 and a 1000-base target give a score of 765 and a
            // coverage of 0.9. A later alignment replaces this one only with a strictly higher
            // score.
            if (Best == BEST_ALIGNMENT) {
                const float score =
                    static_cast<float>(span * alignment.mlen / static_cast<double>(target->Length));
                if (score > bestScore) {
                    bestScore = score;
                    bestIndex = i;
                    keptCoverage = static_cast<float>(span) / static_cast<float>(target->Length);
                }
            } else {
                Store1(result, i, keptCoverage);
            }
        }
        // Best mode stores at most one mapping per query, and none when no alignment passed.
        if (Best == BEST_ALIGNMENT && bestIndex >= 0) Store1(result, bestIndex, keptCoverage);
    }
};

}  // namespace

void MM2Aligner::AlignAgainstSeed(ReadList& reads, const ReadList& seeds,
                                  const BestAlignment& bestAlignment, const StoreMode& storeMode,
                                  const BoundaryAlign& boundary, const KeepBamRecords& keepRecords,
                                  const StrictAlignment& strict, const AlignMode& mode, int threads,
                                  int start, const FailedMode& failedMode)
{
    // Empty input on either side returns before any aligner is built.
    if (seeds.empty() || reads.empty()) return;
    const Thresholds limits = ThresholdsFor(strict);
    // Example: a last seed of 1200 bases gives a bound of 900. A last seed of 250 bases gives 0,
    // which no length falls below.
    const int32_t lastSeedLength = static_cast<int32_t>(seeds.back()->Length);
    const int32_t lengthBound = std::max<int32_t>(0, lastSeedLength - 300);

    std::vector<std::pair<std::string, std::string>> references;
    references.reserve(seeds.size());
    for (const auto& seed : seeds)
        references.emplace_back(seed->Name, seed->Sequence);
    const MM2Aligner aligner{references, mode, threads};

    const bool merged = storeMode == STORE_MERGED;
    ReadList selected;
    // A negative start counts from 0. Reads that already hold a mapping in the list being filled
    // are skipped.
    for (size_t i = std::max(0, start); i < reads.size(); ++i) {
        const ReadPtr& read = reads[i];
        if (!(merged ? read->Merged : read->Mapped).empty()) continue;
        // With BOUNDARY_ON the scan stops at the first read shorter than the bound, so no later
        // read is selected, even a longer one.
        if (boundary == BOUNDARY_ON && static_cast<int32_t>(read->Length) < lengthBound) break;
        selected.push_back(read);
    }
    if (selected.empty()) return;

    const SeedAlignment work{aligner,     seeds,      bestAlignment, storeMode,
                             keepRecords, failedMode, limits,        mode < 2};
    // With one thread everything is aligned as a single batch. Otherwise reads go into batches of
    // ten that RunBatches spreads over the workers.
    const size_t numThreads = threads < 2 ? 1 : static_cast<size_t>(threads);
    constexpr size_t kBatchSize = 10;
    std::vector<ReadList> batches;
    if (numThreads < 2) {
        batches.push_back(std::move(selected));
    } else {
        for (size_t i = 0; i < selected.size(); i += kBatchSize)
            batches.emplace_back(selected.begin() + i,
                                 selected.begin() + std::min(selected.size(), i + kBatchSize));
    }
    internal::RunBatches(batches, numThreads, [&work](const ReadList& batch) {
        for (const auto& read : batch)
            work.AlignOne(read);
    });
}

ReadList MM2Aligner::Merge(ReadList& reads, unsigned long chunk, int threads, const AlignMode& mode,
                           const BestAlignment& bestAlignment, const StrictAlignment& strict,
                           std::unique_ptr<std::map<int, int>>& links)
{
    const size_t n = reads.size();
    for (size_t i = 0; i < n; ++i) {
        reads[i]->Merged.clear();
        // MergeIndex is reset to each read's position, so TargetMergeIndex in a merge mapping
        // indexes reads directly.
        reads[i]->MergeIndex = static_cast<int32_t>(i);
    }
    // A chunk of 0 aligns every read against all reads in one call.
    if (chunk == 0) {
        AlignAgainstSeed(reads, reads, bestAlignment, STORE_MERGED, BOUNDARY_OFF, KEEP_RECORDS_OFF,
                         strict, mode, threads, 0, FAILED_IGNORE);
    } else {
        // Each round takes as seeds up to chunk reads from pos on that have no merge mapping yet,
        // and aligns all reads against them. AlignAgainstSeed skips reads mapped in earlier
        // rounds. pos always advances, so the loop ends.
        size_t pos = 0;
        while (pos < n) {
            ReadList seeds;
            for (; pos < n && seeds.size() < chunk; ++pos)
                if (reads[pos]->Merged.empty()) seeds.push_back(reads[pos]);
            AlignAgainstSeed(reads, seeds, bestAlignment, STORE_MERGED, BOUNDARY_OFF,
                             KEEP_RECORDS_OFF, strict, mode, threads, 0, FAILED_IGNORE);
        }
    }

    // incoming[i] lists the reads that mapped onto read i.
    std::vector<ReadList> incoming(n);
    for (const auto& read : reads)
        for (const auto& mapping : read->Merged)
            incoming[mapping.TargetMergeIndex].push_back(read);

    // Position of the representative each read was last attached to.
    std::vector<int> attachedTo(n, -1);
    ReadList representatives;
    // Reads are scanned in order. A read not yet attached becomes a representative and claims
    // every read that mapped onto it, overwriting any earlier claim. Example: read 2 mapped onto
    // reads 0 and 1, and read 1 did not map onto read 0. Then 0 and 1 become representatives, read
    // 2 ends up attached to 1, and links maps read 2's Id to read 1's Id.
    for (size_t i = 0; i < n; ++i) {
        const ReadPtr& read = reads[i];
        if (attachedTo[i] >= 0) {
            // links is filled only when the caller passed one.
            if (links) (*links)[read->Id] = reads[attachedTo[i]]->Id;
            continue;
        }
        representatives.push_back(read);
        for (const auto& member : incoming[i])
            attachedTo[member->MergeIndex] = static_cast<int>(i);
    }
    return representatives;
}

void SierraWorkflowHelper::AlignLinear(ReadList& reads, size_t chunk, const AlignMode& mode,
                                       const FailedMode& failedMode) const
{
    Utility::Stopwatch total;
    Utility::Stopwatch progress;
    internal::VerboseLabel(Verbose, "Aligning Linear");
    // A chunk of 0 would never advance; take at least one seed per round.
    const size_t seedsPerRound = std::max<size_t>(chunk, 1);
    const int threads = static_cast<int>(NumThreads);
    const size_t n = reads.size();
    size_t p = 0;
    while (p < n) {
        Utility::Stopwatch selection;
        ReadList seeds;
        size_t f = p;
        // Seeds are up to seedsPerRound reads from p on that have no mapping yet. f ends just past
        // the last position examined.
        for (; f < n && seeds.size() < seedsPerRound; ++f)
            if (reads[f]->Mapped.empty()) seeds.push_back(reads[f]);
        selection.Freeze();

        Utility::Stopwatch merging;
        std::unique_ptr<std::map<int, int>> noLinks;
        const size_t numSeeds = seeds.size();
        // The seeds are first merged among themselves with every alignment kept, so only their
        // representatives serve as references. Merge also rewrites the seeds' MergeIndex.
        ReadList representatives =
            MM2Aligner::Merge(seeds, 0, threads, mode, ALL_ALIGNMENTS, STRICT_OFF, noLinks);
        merging.Freeze();

        Utility::Stopwatch alignment;
        // Passing p as start aligns only reads from this round's first position on. Each is
        // aligned against the representatives, keeping its best alignment.
        MM2Aligner::AlignAgainstSeed(reads, representatives, BEST_ALIGNMENT, STORE_MAPPED,
                                     BOUNDARY_ON, KEEP_RECORDS_OFF, STRICT_OFF, mode, threads,
                                     static_cast<int>(p), failedMode);
        alignment.Freeze();

        // Progress is printed when more than a second has passed since the last report.
        if (progress.ElapsedMilliseconds() > 1000) {
            Print("Aligning Linear", Verbose, selection, merging, alignment, false,
                  static_cast<int>(numSeeds), static_cast<int>(representatives.size()),
                  static_cast<int>(n - f));
            progress.Reset();
        }
        // f is past p whenever p < n, so each round advances.
        p = f;
    }
    Print("Aligning Linear", Verbose, total, true);
}

ReadList SierraWorkflowHelper::MergeByMapping(ReadList& reads, const StrictAlignment& strict,
                                              const AlignMode& mode) const
{
    Utility::Stopwatch total;
    internal::VerboseLabel(Verbose, "Merge by mapping");
    const int threads = static_cast<int>(NumThreads);

    // TargetId holds the target read's Id and is used to index reads here. Every TargetId must
    // therefore be below reads.size().
    std::vector<bool> isTarget(reads.size(), false);
    for (const auto& read : reads)
        for (const auto& mapping : read->Mapped)
            isTarget[mapping.TargetId] = true;
    ReadList representatives;
    // The representatives are the reads that some read mapped onto, numbered by MergeIndex in
    // their order.
    for (size_t i = 0; i < reads.size(); ++i) {
        if (!isTarget[i]) continue;
        reads[i]->MergeIndex = static_cast<int32_t>(representatives.size());
        representatives.push_back(reads[i]);
    }

    while (true) {
        Utility::Stopwatch round;
        const size_t before = representatives.size();
        // Each round merges the representatives among themselves. links maps each absorbed
        // representative's Id to the Id of the representative it joined.
        auto links = std::make_unique<std::map<int, int>>();
        ReadList merged =
            MM2Aligner::Merge(representatives, 0, threads, mode, BEST_ALIGNMENT, strict, links);

        // A mapping onto an absorbed representative is replaced by a link to its new
        // representative. A read with no mapping gains a link when its own Id was absorbed.
        for (const auto& read : reads) {
            if (!read->Mapped.empty()) {
                const bool touched =
                    std::any_of(read->Mapped.begin(), read->Mapped.end(),
                                [&](const ReadMapping& m) { return links->count(m.TargetId) > 0; });
                // Reads whose mappings name no absorbed target keep their lists untouched.
                if (!touched) continue;
                std::vector<ReadMapping> rebuilt;
                rebuilt.reserve(read->Mapped.size());
                for (auto& mapping : read->Mapped) {
                    const auto link = links->find(mapping.TargetId);
                    if (link == links->end())
                        rebuilt.push_back(std::move(mapping));
                    else
                        rebuilt.push_back(ReadMapping::Link(link->second));
                }
                read->Mapped = std::move(rebuilt);
            } else {
                const auto link = links->find(read->Id);
                if (link != links->end()) read->Mapped.push_back(ReadMapping::Link(link->second));
            }
        }

        representatives = std::move(merged);
        Print("Merge by mapping", Verbose, round, false, static_cast<int>(representatives.size()));
        // The loop ends after the first round that absorbs no representative. Merge returns a
        // subset of its input, so every other round shrinks the list and the loop cannot run
        // forever.
        if (representatives.size() == before) {
            Print("Merge by mapping", Verbose, total, true);
            return representatives;
        }
    }
}

}  // namespace Zorvik
