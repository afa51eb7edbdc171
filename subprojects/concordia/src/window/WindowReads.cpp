#include "window/WindowReads.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "dataset/DataSet.h"
#include "index/ZqiFilterQuery.h"
#include "window/WindowReadFilter.h"

namespace Zorvik {
namespace Consensus {
namespace {

using Zorvik::BAM::BamRecord;

// What the quality tests read of a record, fetched in one fixed order so
// that a record with a missing or mistyped SNR tag fails whatever the
// outcome of the other tests.
struct ReadMeasures
{
    int32_t AlignedLength;
    int32_t ReferenceSpan;
    // A record without SNR values fails the SNR test: it has no smallest
    // value to compare, and keeping it would let an unmeasured read through.
    bool HasSnr;
    float SmallestSnr;
};

ReadMeasures Measure(const BamRecord& read)
{
    const int32_t alignedEnd = read.AlignedEnd();
    const int32_t alignedStart = read.AlignedStart();
    const int32_t readEnd = read.ReferenceEnd();
    const int32_t readStart = read.ReferenceStart();
    const std::vector<float> snr = read.SignalToNoise();
    const bool hasSnr = !snr.empty();
    return {alignedEnd - alignedStart, readEnd - readStart, hasSnr,
            hasSnr ? *std::min_element(snr.begin(), snr.end()) : 0.0f};
}

// The window's positions as the signed 32-bit reference positions of
// records see them (their low 32 bits).
int32_t RecordPosition(const uint64_t windowPosition)
{
    return static_cast<int32_t>(static_cast<uint32_t>(windowPosition));
}

uint64_t Widened(const int32_t readPosition)
{
    return static_cast<uint64_t>(static_cast<int64_t>(readPosition));
}

bool IsSpanning(const BamRecord& read, const ReferenceWindow& window)
{
    return read.ReferenceStart() <= RecordPosition(window.Start()) &&
           read.ReferenceEnd() >= RecordPosition(window.End());
}

// A read that misses the window overlaps it by 0, not by the wrapped-around
// difference, which would rank it above every overlapping read.
uint64_t PositiveDifference(const uint64_t to, const uint64_t from)
{
    return to > from ? to - from : 0;
}

uint64_t WindowOverlap(const BamRecord& read, const ReferenceWindow& window)
{
    return PositiveDifference(std::min(window.End(), Widened(read.ReferenceEnd())),
                              std::max(window.Start(), Widened(read.ReferenceStart())));
}

// How far a read that does not span the window reaches into it.
uint64_t PartialReadScore(const BamRecord& read, const ReferenceWindow& window)
{
    if (read.ReferenceStart() > RecordPosition(window.Start())) {
        return PositiveDifference(window.End(), Widened(read.ReferenceStart()));
    }
    return PositiveDifference(Widened(read.ReferenceEnd()), window.Start());
}

// The selection's tests: a comparison with NaN fails.
bool PassesSelection(const BamRecord& read, const WindowConsensusSettings& settings)
{
    const ReadMeasures measures = Measure(read);
    return static_cast<float>(measures.AlignedLength) >=
               static_cast<float>(measures.ReferenceSpan) * settings.MinAlignedQueryRatio &&
           measures.HasSnr && measures.SmallestSnr >= settings.MinSnr &&
           read.ReadAccuracy() >= settings.MinReadAccuracy;
}

// The filter's tests: a read is dropped only by a comparison that holds, so
// NaN keeps it.
bool FailsFilter(const BamRecord& read, const float minLengthRatio, const float minSnr,
                 const float minAccuracy)
{
    const ReadMeasures measures = Measure(read);
    if (static_cast<float>(measures.ReferenceSpan) * minLengthRatio >
        static_cast<float>(measures.AlignedLength)) {
        return true;
    }
    if (!measures.HasSnr || measures.SmallestSnr < minSnr) return true;
    return read.ReadAccuracy() < minAccuracy;
}

}  // namespace

std::vector<BamRecord> SelectWindowReads(const WindowConsensusContext& context,
                                         const ReferenceWindow& window)
{
    const WindowConsensusSettings& settings = context.Settings;
    const uint64_t cap = settings.MaxCoverage;
    std::vector<BamRecord> reads;
    reads.reserve(cap);
    std::vector<BamRecord> partialReads;
    partialReads.reserve(2 * cap);

    const auto referenceId = static_cast<int32_t>(context.ReferenceIds.at(window.Name));
    const Zorvik::BAM::DataSet dataset{settings.InputFile};
    Zorvik::BAM::ZqiFilterQuery query{WindowReadFilter(window, referenceId, settings.MinMapQV),
                                      dataset};
    BamRecord record;
    while (reads.size() < cap && query.GetNext(record)) {
        if (!PassesSelection(record, settings)) continue;
        if (IsSpanning(record, window)) {
            reads.push_back(record);
        } else {
            partialReads.push_back(record);
        }
    }

    std::sort(partialReads.begin(), partialReads.end(),
              [&window](const BamRecord& a, const BamRecord& b) {
                  return PartialReadScore(a, window) > PartialReadScore(b, window);
              });
    const size_t room = std::min<uint64_t>(partialReads.size(), cap - reads.size());
    std::move(partialReads.begin(), partialReads.begin() + room, std::back_inserter(reads));

    SortWindowReads(reads, window, static_cast<WindowReadSortStrategy>(settings.SortStrategy));
    return reads;
}

void FilterWindowReads(std::vector<BamRecord>& reads, const float minLengthRatio,
                       const float minSnr, const float minAccuracy)
{
    reads.erase(std::remove_if(reads.begin(), reads.end(),
                               [&](const BamRecord& read) {
                                   return FailsFilter(read, minLengthRatio, minSnr, minAccuracy);
                               }),
                reads.end());
}

void FilterWindowReads(std::vector<BamRecord>& reads, const WindowConsensusSettings& settings)
{
    FilterWindowReads(reads, settings.MinAlignedQueryRatio, settings.MinSnr,
                      settings.MinReadAccuracy);
}

std::vector<BamRecord> FilterWindowReads(const std::vector<BamRecord>& reads,
                                         const float minLengthRatio, const float minSnr,
                                         const float minAccuracy)
{
    std::vector<BamRecord> kept;
    for (const auto& read : reads) {
        if (!FailsFilter(read, minLengthRatio, minSnr, minAccuracy)) kept.push_back(read);
    }
    return kept;
}

void SortWindowReads(std::vector<BamRecord>& reads, const ReferenceWindow& window,
                     const WindowReadSortStrategy strategy)
{
    const auto byOverlap = [&window](const BamRecord& a, const BamRecord& b) {
        return WindowOverlap(a, window) > WindowOverlap(b, window);
    };
    const auto byPosition = [](const BamRecord& a, const BamRecord& b) {
        if (a.ReferenceStart() != b.ReferenceStart()) {
            return a.ReferenceStart() < b.ReferenceStart();
        }
        return a.ReferenceEnd() < b.ReferenceEnd();
    };
    switch (strategy) {
        case BY_OVERLAP_THEN_POSITION:
            // The second sort decides; the first breaks its ties.
            std::stable_sort(reads.begin(), reads.end(), byPosition);
            std::stable_sort(reads.begin(), reads.end(), byOverlap);
            return;
        case BY_OVERLAP:
            std::stable_sort(reads.begin(), reads.end(), byOverlap);
            return;
        case SPANNING_ONLY: {
            const uint64_t length = window.End() - window.Start();
            reads.erase(std::remove_if(reads.begin(), reads.end(),
                                       [&](const BamRecord& read) {
                                           return WindowOverlap(read, window) != length;
                                       }),
                        reads.end());
            return;
        }
        case INPUT_ORDER:
            return;
    }
    throw std::runtime_error{"unexpected sorting strategy"};
}

std::vector<BamRecord> SortWindowReads(const std::vector<BamRecord>& reads,
                                       const ReferenceWindow& window,
                                       const WindowReadSortStrategy strategy)
{
    std::vector<BamRecord> sorted = reads;
    SortWindowReads(sorted, window, strategy);
    return sorted;
}

}  // namespace Consensus
}  // namespace Zorvik
