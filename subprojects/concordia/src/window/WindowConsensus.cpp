/*
 * Builds one window's consensus and variants from its reads. WindowConsensus cuts the window's
 * bases out of the whole reference sequence, selects the window's reads through the context, clips
 * them to the window and filters them, then counts the reads that span it. Too few spanning reads
 * give the lower-case reference with no variants. Otherwise CallWindow polishes, counts coverage
 * with WindowReadCoverage, compares with the reference, and filters and annotates the variants.
 * Either consensus then passes through JoinConsensusChunks as a single chunk.
 */
#include "window/WindowConsensus.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "record/ClipType.h"
#include "window/ConsensusChunk.h"
#include "window/WindowPolishing.h"
#include "window/WindowReads.h"

namespace Zorvik {
namespace Consensus {
namespace {

using Zorvik::BAM::BamRecord;

// A record's reference position among the window's 64-bit positions; a
// negative one (no position) becomes larger than any real position.
uint64_t Widened(const int32_t referencePosition)
{
    // For example, -1 goes through int64_t to 18446744073709551615, so such a start never counts
    // as reaching the window start.
    return static_cast<uint64_t>(static_cast<int64_t>(referencePosition));
}

bool SpansWindow(const BamRecord& read, const ReferenceWindow& window)
{
    return Widened(read.ReferenceStart()) <= window.Start() &&
           Widened(read.ReferenceEnd()) >= window.End();
}

// The polished consensus of a window with enough spanning reads, and its
// variants that pass the filters.
WindowConsensusResult CallWindow(const ReferenceWindow& window, const std::string& windowBases,
                                 const std::vector<BamRecord>& reads,
                                 const WindowConsensusSettings& settings)
{
    // accepted is filled only when effective coverage is reported, and then holds the reads the
    // polisher kept; the plain coverage counts every read given to the window, kept or not.
    std::vector<BamRecord> accepted;
    ConsensusChunk chunk = PolishWindowConsensus(
        window, windowBases, reads, settings,
        settings.ReportEffectiveCoverage ? &accepted : nullptr, true);
    std::optional<std::vector<uint8_t>> effectiveCoverage;
    if (settings.ReportEffectiveCoverage) effectiveCoverage = WindowReadCoverage(window, accepted);
    const std::vector<uint8_t> coverage = WindowReadCoverage(window, reads);

    const WindowConsensusResult comparison = CompareConsensusToReference(
        window, windowBases, chunk, coverage,
        effectiveCoverage ? &*effectiveCoverage : nullptr, settings);
    WindowConsensusResult result;
    result.Variants = FilterCalledVariants(comparison.Variants, settings);
    // Each variant gets the names of all the window's reads, not only those that carry it.
    if (settings.AnnotateReadNames) AnnotateWithReadNames(result.Variants, reads);
    // The two-base codes of a diploid consensus are told by its variants;
    // the chunk keeps the haploid bases.
    if (settings.Diploid) chunk.Sequence = comparison.Consensus.Sequence;
    result.Consensus = std::move(chunk);
    return result;
}

}  // namespace

WindowConsensusResult WindowConsensus(const WindowConsensusContext& context,
                                      const ReferenceWindow& window,
                                      const std::string& referenceSequence,
                                      const WindowConsensusSettings& settings)
{
    // substr refuses a start past the sequence's end and cuts the bases short for a window that
    // runs past it.
    const std::string windowBases =
        referenceSequence.substr(window.Start(), window.End() - window.Start());

    std::vector<BamRecord> reads = SelectWindowReads(context, window);
    for (auto& read : reads) {
        read.Clip(Zorvik::BAM::ClipType::CLIP_TO_REFERENCE, static_cast<int32_t>(window.Start()),
                  static_cast<int32_t>(window.End()));
    }
    FilterWindowReads(reads, settings);
    const auto spanning = static_cast<uint64_t>(
        std::count_if(reads.begin(), reads.end(),
                      [&window](const BamRecord& read) { return SpansWindow(read, window); }));

    WindowConsensusResult result;
    // With MinConsensusCoverage 3 and two spanning reads, the window is a no-call: the lower-case
    // reference and no variants.
    if (spanning < settings.MinConsensusCoverage) {
        result.Consensus = NoCallConsensus(LOWERCASE_REFERENCE, window, windowBases);
    } else {
        result = CallWindow(window, windowBases, reads, settings);
    }
    std::vector<ConsensusChunk> chunks{std::move(result.Consensus)};
    result.Consensus = JoinConsensusChunks(chunks);
    return result;
}

std::vector<uint8_t> WindowReadCoverage(const ReferenceWindow& window,
                                        const std::vector<BamRecord>& reads)
{
    const uint64_t start = window.Start();
    const uint64_t end = window.End();
    std::vector<uint8_t> coverage(end - start, 0);
    for (const auto& read : reads) {
        // An unmapped read has no place to count: ReferenceName refuses it.
        if (read.ReferenceName() != window.Name) continue;
        const uint64_t readStart = Widened(read.ReferenceStart());
        const uint64_t readEnd = Widened(read.ReferenceEnd());
        if (readEnd < start) continue;
        // Window [100, 110) and a read over [95, 104) give first 0 and last 4, so indices 0 to 3
        // are counted. A read starting at or after 110, or with a negative start, gives first
        // equal to last and counts nothing.
        const uint64_t first = readStart < start ? 0 : std::min(readStart, end) - start;
        const uint64_t last = std::min(readEnd, end) - start;
        for (uint64_t i = first; i < last; ++i) {
            // Deeper windows than a byte can count stay at its largest value.
            if (coverage[i] < UINT8_MAX) ++coverage[i];
        }
    }
    return coverage;
}

void AnnotateWithReadNames(std::vector<CalledVariant>& variants,
                           const std::vector<BamRecord>& reads)
{
    // The names are joined once and the same text goes to every variant; with no reads it is
    // empty.
    std::string names;
    for (const auto& read : reads) {
        if (!names.empty()) names += ", ";
        names += read.FullName();
    }
    for (auto& variant : variants) AddAnnotation(variant, "rows", names);
}

}  // namespace Consensus
}  // namespace Zorvik
