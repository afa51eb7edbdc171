#include "window/WindowPolishing.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "Integrator.h"
#include "Polish.h"
#include "QualityValues.h"
#include "Sequence.h"
#include "align/Align.h"
#include "poa/PoaConsensus.h"
#include "record/CigarOperation.h"
#include "record/Frames.h"
#include "record/Orientation.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace Consensus {
namespace {

using Zorvik::BAM::BamRecord;
using Zorvik::BAM::CigarOperationType;
using Zorvik::BAM::Orientation;

// The bases inserted or soft-clipped before the first aligned base, walking
// the CIGAR operations from `first`: those bases belong to no window
// position.
template <typename Iterator>
size_t UnalignedBases(Iterator first, const Iterator last)
{
    size_t count = 0;
    for (; first != last; ++first) {
        switch (first->Type()) {
            case CigarOperationType::INSERTION:
            case CigarOperationType::SOFT_CLIP:
                count += first->Length();
                break;
            case CigarOperationType::ALIGNMENT_MATCH:
            case CigarOperationType::SEQUENCE_MATCH:
            case CigarOperationType::SEQUENCE_MISMATCH:
                return count;
            default:
                break;
        }
    }
    return count;
}

// The four ratios of the record; fewer would leave channels unread.
Data::SNR RecordSnr(const BamRecord& record)
{
    const std::vector<float> snr = record.SignalToNoise();
    if (snr.size() < 4) {
        throw std::invalid_argument{"record " + Utility::BoundedText(record.FullName()) + " has " +
                                    std::to_string(snr.size()) +
                                    " signal-to-noise ratios, expected 4"};
    }
    return Data::SNR{snr};
}

// A window position of a record's reference position; a position before
// the window wraps round, so the placement refuses it.
size_t WindowPosition(const int32_t referencePosition, const ReferenceWindow& window)
{
    return static_cast<uint64_t>(static_cast<int64_t>(referencePosition)) - window.Start();
}

// The record's read placed on the window, with the record's ratios,
// chemistry and strand, its ends free.
Data::MappedRead PlaceOnWindow(const BamRecord& record, const ReferenceWindow& window,
                               const std::string& name, const std::string& bases,
                               const std::vector<uint8_t>& ipd, const std::vector<uint8_t>& pw)
{
    const Data::Read read{name, bases, ipd, pw, RecordSnr(record),
                          record.ReadGroup().SequencingChemistry()};
    const auto strand = record.AlignedStrand() == Zorvik::BAM::Strand::FORWARD
                            ? Data::StrandType::FORWARD
                            : Data::StrandType::REVERSE;
    return Data::MappedRead{read,
                            strand,
                            WindowPosition(record.ReferenceStart(), window),
                            WindowPosition(record.ReferenceEnd(), window),
                            false,
                            false};
}

// Frame counts [from, to) as one byte each, larger counts held at 255. The
// range stops at the end of the counts, so counts of another length than the
// bases leave the read's own length check to refuse them.
std::vector<uint8_t> SaturatedFrames(const std::vector<uint16_t>& frames, const size_t from,
                                     const size_t to)
{
    std::vector<uint8_t> bytes;
    for (size_t i = from; i < std::min(to, frames.size()); ++i) {
        bytes.push_back(static_cast<uint8_t>(std::min<uint16_t>(frames[i], 255)));
    }
    return bytes;
}

ConsensusChunk LowercaseReference(const ReferenceWindow& window, const std::string& windowBases)
{
    return NoCallConsensus(LOWERCASE_REFERENCE, window, windowBases);
}

// The initial consensus position of a window position of the read. The
// reads are clipped to the window; one reaching outside it has no place.
size_t ConsensusPosition(const std::vector<int>& toConsensus, const size_t windowPosition,
                         const Data::MappedRead& read)
{
    if (windowPosition >= toConsensus.size()) {
        throw std::out_of_range{"read " + Utility::BoundedText(read.Name) +
                                " reaches outside the window"};
    }
    return static_cast<size_t>(toConsensus[windowPosition]);
}

// A read the integrator can place: a span of two or more consensus bases
// and a read of two or more bases.
bool IsPlaceable(const Data::MappedRead& read)
{
    return read.TemplateStart < read.TemplateEnd && read.TemplateEnd - read.TemplateStart > 1 &&
           read.Seq.size() > 1;
}

std::vector<uint8_t> Qualities(Integrator& ai, const WindowConsensusSettings& settings)
{
    if (settings.ComputeConsensusQVs) return ClampedConsensusQVs(ai);
    return std::vector<uint8_t>(ai.TemplateLength(), 0);
}

}  // namespace

namespace internal {

std::pair<Data::MappedRead, std::string> PolishingRead(const BamRecord& record,
                                                       const ReferenceWindow& window)
{
    const BAM::Cigar cigar = record.CigarData(false);
    const bool forward = record.AlignedStrand() == Zorvik::BAM::Strand::FORWARD;
    // The CIGAR runs along the reference, so a reverse read starts at its end.
    const size_t lead = forward ? UnalignedBases(cigar.begin(), cigar.end())
                                : UnalignedBases(cigar.rbegin(), cigar.rend());
    const size_t tail = forward ? UnalignedBases(cigar.rbegin(), cigar.rend())
                                : UnalignedBases(cigar.begin(), cigar.end());

    const std::string all = record.Sequence(Orientation::NATIVE, false, false);
    // A record without any aligned base counts all of it at both ends.
    const size_t end = std::max(lead, all.size() - std::min(tail, all.size()));
    const std::string bases = all.substr(std::min(lead, all.size()), end - lead);

    const std::string name =
        record.MovieName() + "/" + std::to_string(record.HoleNumber()) + "/" +
        std::to_string(static_cast<int64_t>(record.QueryStart()) + static_cast<int64_t>(lead)) +
        "_" +
        std::to_string(static_cast<int64_t>(record.QueryEnd()) - static_cast<int64_t>(tail));
    const std::vector<uint8_t> ipd =
        record.HasIPD() ? SaturatedFrames(record.IPD(Orientation::NATIVE, false, false).Data(),
                                          lead, end)
                        : std::vector<uint8_t>(bases.size(), 0);
    const std::vector<uint8_t> pw =
        record.HasPulseWidth()
            ? SaturatedFrames(record.PulseWidth(Orientation::NATIVE, false, false).Data(), lead,
                              end)
            : std::vector<uint8_t>(bases.size(), 0);

    return {PlaceOnWindow(record, window, name, bases, ipd, pw),
            forward ? bases : ReverseComplement(bases)};
}

}  // namespace internal

ConsensusChunk PolishWindowConsensus(const ReferenceWindow& window, const std::string& windowBases,
                                     const std::vector<BamRecord>& reads,
                                     const WindowConsensusSettings& settings,
                                     std::vector<BamRecord>* accepted, const bool polish)
{
    std::vector<Data::MappedRead> mappedReads;
    std::vector<std::string> poaInputs;
    mappedReads.reserve(reads.size());
    poaInputs.reserve(reads.size());
    for (const auto& record : reads) {
        auto read = internal::PolishingRead(record, window);
        mappedReads.push_back(std::move(read.first));
        poaInputs.push_back(std::move(read.second));
    }

    std::string initial;
    try {
        initial = PoaWindowConsensus(std::move(poaInputs), settings)->Sequence;
    } catch (const std::exception&) {
        return LowercaseReference(window, windowBases);
    }

    // Window positions become positions of the initial consensus.
    const auto toConsensus = Align::TargetToQueryPositions(
        *Align::Align(windowBases, initial, Align::AlignConfig::Default()));
    for (auto& read : mappedReads) {
        read.TemplateStart = ConsensusPosition(toConsensus, read.TemplateStart, read);
        read.TemplateEnd = ConsensusPosition(toConsensus, read.TemplateEnd, read);
    }

    Integrator ai{initial, IntegratorConfig{settings.MinZScore, 25.0}};
    uint64_t acceptedCount = 0;
    for (size_t i = 0; i < mappedReads.size(); ++i) {
        const Data::MappedRead& read = mappedReads[i];
        if (!IsPlaceable(read) || !PassesAlignmentAccuracy(read, initial, settings)) continue;
        if (ai.AddRead(read) != EvaluatorState::VALID) continue;
        ++acceptedCount;
        if (accepted != nullptr) accepted->push_back(reads[i]);
    }
    if (acceptedCount < settings.MinConsensusCoverage) {
        return LowercaseReference(window, windowBases);
    }
    if (!polish) return {window, initial, std::vector<uint8_t>(initial.size(), 0)};

    if (!PolishWithMasking(ai, settings, false)) return LowercaseReference(window, windowBases);
    ConsensusChunk chunk{window, std::string(ai), Qualities(ai, settings)};
    // The diploid pass may leave two-base codes where the reads split; when
    // it does not settle, the haploid consensus stands.
    if (settings.Diploid && PolishWithMasking(ai, settings, true)) {
        chunk.Sequence = std::string(ai);
        chunk.Qualities = Qualities(ai, settings);
    }
    return chunk;
}

bool PassesAlignmentAccuracy(const Data::MappedRead& read, const std::string& consensus,
                             const WindowConsensusSettings& settings)
{
    if (settings.MinAlignmentAccuracy <= 0) return true;
    if (read.Strand == Data::StrandType::UNMAPPED) return false;

    std::string stretch =
        consensus.substr(read.TemplateStart, read.TemplateEnd - read.TemplateStart);
    if (read.Strand == Data::StrandType::REVERSE) stretch = ReverseComplement(stretch);
    if (stretch.empty()) return false;

    const std::string transcript = Align::AlignLinearSpace(stretch, read.Seq)->Transcript();
    const auto mismatches = static_cast<size_t>(
        transcript.size() - std::count(transcript.begin(), transcript.end(), 'M'));
    const size_t errors = std::min(mismatches, stretch.size());
    const double accuracy = 1.0 - static_cast<double>(errors) / static_cast<double>(stretch.size());
    return accuracy >= settings.MinAlignmentAccuracy;
}

std::unique_ptr<Poa::PoaResult> PoaWindowConsensus(std::vector<std::string>&& readBases,
                                                   const WindowConsensusSettings& settings)
{
    std::vector<uint64_t> lengths;
    lengths.reserve(readBases.size());
    for (const auto& bases : readBases) lengths.push_back(bases.size());
    const double median = MedianLength(std::move(lengths));

    const auto distance = [median](const std::string& bases) {
        return std::fabs(static_cast<double>(static_cast<int32_t>(bases.size())) - median);
    };
    std::stable_sort(readBases.begin(), readBases.end(),
                     [&distance](const std::string& a, const std::string& b) {
                         return distance(a) < distance(b);
                     });
    if (readBases.size() > settings.MaxPoaCoverage) readBases.resize(settings.MaxPoaCoverage);

    const auto count = static_cast<int>(readBases.size());
    const int minCoverage = count > 4 ? (count + 1) / 2 - 1 : 1;
    return Poa::FindPoaConsensus(readBases, Poa::DefaultPoaSettings(Align::AlignMode::GLOBAL),
                                 minCoverage);
}

double MedianLength(std::vector<uint64_t> lengths)
{
    // A window without reads has no length to build a consensus of; the
    // caller's initial consensus then fails and the window is a no-call.
    if (lengths.empty()) throw std::invalid_argument{"no lengths to take the median of"};
    const auto middle = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
    std::nth_element(lengths.begin(), middle, lengths.end());
    const auto upper = static_cast<double>(*middle);
    if (lengths.size() % 2 == 1) return upper;
    // The lower middle value is the largest of the values before the middle.
    const auto lower = static_cast<double>(*std::max_element(lengths.begin(), middle));
    return (lower + upper) / 2.0;
}

std::vector<std::string> ForwardReadSequences(const std::vector<BamRecord>& reads)
{
    std::vector<std::string> sequences;
    for (const auto& record : reads) {
        if (record.AlignedStrand() != Zorvik::BAM::Strand::FORWARD) continue;
        std::string bases = record.Sequence(Orientation::GENOMIC, false, false);
        const BAM::Cigar cigar = record.CigarData(false);
        if (!cigar.empty() && cigar.front().Type() == CigarOperationType::SOFT_CLIP) {
            bases.erase(0, std::min<size_t>(cigar.front().Length(), bases.size()));
        }
        if (!cigar.empty() && cigar.back().Type() == CigarOperationType::SOFT_CLIP) {
            bases.resize(bases.size() - std::min<size_t>(cigar.back().Length(), bases.size()));
        }
        sequences.push_back(std::move(bases));
    }
    return sequences;
}

std::vector<Data::MappedRead> MappedReadsForWindow(const std::vector<BamRecord>& reads,
                                                   const ReferenceWindow& window)
{
    std::vector<Data::MappedRead> mappedReads;
    mappedReads.reserve(reads.size());
    for (const auto& record : reads) {
        const std::string bases = record.Sequence(Orientation::NATIVE, false, false);
        const std::vector<uint8_t> ipd = record.HasIPD()
                                             ? BAM::Frames::Encode(record.IPD().Data())
                                             : std::vector<uint8_t>(bases.size(), 0);
        const std::vector<uint8_t> pw = record.HasPulseWidth()
                                            ? BAM::Frames::Encode(record.PulseWidth().Data())
                                            : std::vector<uint8_t>(bases.size(), 0);
        mappedReads.push_back(PlaceOnWindow(record, window, record.FullName(), bases, ipd, pw));
    }
    return mappedReads;
}

}  // namespace Consensus
}  // namespace Zorvik
