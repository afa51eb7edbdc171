/*
 * Polishes one window of a transcript. ClippedReads cuts the mapped subreads to the window.
 * WindowRead turns each cut subread into the engine's read, with its aligned bases and pulse codes
 * placed on the window. PolishWindow offers these reads to an integrator until Coverage of them
 * are valid, runs the masking polish loop, and on convergence appends the window's bases and
 * quality values to the job. Each converged window adds one entry, so windows must be polished in
 * template order for PolishedBases and the quality lists to line up.
 */
#include "tango/PolishWindow.h"

#include <algorithm>
#include <exception>
#include <map>
#include <new>
#include <utility>

#include "Integrator.h"
#include "Polish.h"
#include "header/ReadGroupEntry.h"
#include "record/ClipType.h"
#include "record/Frames.h"
#include "record/Orientation.h"
#include "tango/TangoLog.h"
#include "utility/BoundedText.h"
#include "window/WindowConsensusSettings.h"

namespace Zorvik {
namespace Tango {

namespace {

constexpr double kScoreDiff = 25.0;

bool IsSoftClip(const BAM::CigarOperation& op)
{
    return op.Type() == BAM::CigarOperationType::SOFT_CLIP;
}

// The pulse codes of the aligned part [offset, offset + length) of a read.
std::vector<uint8_t> PartCodes(const BAM::Frames& frames, size_t offset, size_t length)
{
    // The whole frame list is encoded and then only the aligned slice is copied; at() throws when
    // offset + length runs past the codes instead of reading beyond them.
    const std::vector<uint8_t> codes = BAM::Frames::Encode(frames.Data());
    std::vector<uint8_t> part;
    part.reserve(length);
    for (size_t i = offset; i < offset + length; ++i)
        part.push_back(codes.at(i));
    return part;
}

// Runs the polishing loop; an error of the engine counts as not converged,
// running out of memory ends the run.
bool Converges(Consensus::Integrator& integrator, const Consensus::WindowConsensusSettings& settings)
{
    try {
        return Consensus::PolishWithMasking(integrator, settings, false);
    } catch (const std::bad_alloc&) {
        // bad_alloc is handled first because it derives from std::exception; with the handlers
        // swapped, running out of memory would count as a window that did not converge.
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::vector<BAM::BamRecord> ClippedReads(const std::vector<BAM::BamRecord>& mapped,
                                         int32_t start, int32_t length)
{
    std::vector<BAM::BamRecord> reads;
    for (const auto& record : mapped) {
        // Half-open overlap test: a record ending at start, or starting at start + length, shares
        // no base with the window. For example, window 500-1000 skips a record on 200-500.
        if (record.ReferenceEnd() <= start || record.ReferenceStart() >= start + length) continue;
        BAM::BamRecord clipped{record};
        clipped.Clip(BAM::ClipType::CLIP_TO_REFERENCE, start, start + length);
        // A copy left without bases after clipping is dropped, so the engine is never offered an
        // empty read.
        if (!clipped.Sequence(BAM::Orientation::NATIVE, false, false).empty())
            reads.push_back(std::move(clipped));
    }
    return reads;
}

bool Offerable(const Data::MappedRead& read)
{
    // The first test keeps the unsigned subtraction after it from wrapping when TemplateEnd lies
    // below TemplateStart.
    return read.TemplateEnd > read.TemplateStart && read.TemplateEnd - read.TemplateStart >= 2 &&
           read.Seq.size() >= 2;
}

Data::MappedRead WindowRead(const BAM::BamRecord& clipped, int32_t start, int32_t length)
{
    const BAM::Cigar cigar = clipped.CigarData(false);
    const std::string bases = clipped.Sequence(BAM::Orientation::NATIVE, false, false);
    const bool reverse = clipped.AlignedStrand() == BAM::Strand::REVERSE;

    // The bases are in native orientation: on the reverse strand the CIGAR's
    // trailing clip lies at their start.
    size_t leading = 0;
    size_t trailing = 0;
    if (!cigar.empty() && IsSoftClip(cigar.front())) leading = cigar.front().Length();
    // The size check stops a CIGAR of a single soft clip from being counted as both the leading
    // and the trailing clip.
    if (cigar.size() > 1 && IsSoftClip(cigar.back())) trailing = cigar.back().Length();
    // Example: reverse strand, CIGAR 3S10M2S, 15 native bases. Leading is 3 and trailing is 2, so
    // the part starts at offset 2, clips total 5, and the part is 10 bases long.
    const size_t offset = reverse ? trailing : leading;
    const size_t clips = leading + trailing;
    // When the clips cover all the bases, the part length is 0 instead of a wrapped unsigned
    // value.
    const size_t partLength = bases.size() > clips ? bases.size() - clips : 0;

    // The min keeps substr from throwing when the offset lies past the end of the bases.
    const std::string part = bases.substr(std::min(offset, bases.size()), partLength);
    // One zero per base for a feature the record does not carry.
    const std::vector<uint8_t> absent(part.size(), 0);
    std::vector<uint8_t> ipd =
        clipped.HasIPD() ? PartCodes(clipped.IPD(BAM::Orientation::NATIVE), offset, part.size())
                         : absent;
    std::vector<uint8_t> pw =
        clipped.HasPulseWidth()
            ? PartCodes(clipped.PulseWidth(BAM::Orientation::NATIVE), offset, part.size())
            : absent;
    const Data::SNR snr{clipped.SignalToNoise()};
    const std::string chemistry = clipped.ReadGroup().SequencingChemistry();

    const Data::Read read{clipped.FullName(), part, ipd, pw, snr, chemistry};
    const int32_t refStart = clipped.ReferenceStart();
    const int32_t refEnd = clipped.ReferenceEnd();
    // Template positions are relative to the window start, and the flags tell whether the read
    // begins at the window's first base and ends at its last. Example: window start 500, length
    // 500, read on 620-1000 gives 120, 500, false, true.
    return Data::MappedRead{read,
                            reverse ? Data::StrandType::REVERSE : Data::StrandType::FORWARD,
                            static_cast<size_t>(refStart - start),
                            static_cast<size_t>(refEnd - start),
                            refStart == start,
                            refEnd - start == length};
}

bool PolishWindow(WindowJob& job, int32_t start, int32_t length)
{
    const std::string windowTemplate = job.Template.substr(static_cast<size_t>(start), length);
    const Consensus::WindowConsensusSettings settings;

    const std::vector<BAM::BamRecord> clipped = ClippedReads(job.Mapped, start, length);
    // An empty window still goes on: the integrator polishes its own template without reads, and
    // if it converges the bases keep quality 0.
    if (clipped.empty())
        TANGO_LOG(WARN, "operator()") << "No subreads for cluster "
                                      << Utility::BoundedText(job.TranscriptName)
                                      << " in window " << start << "-" << (start + length);

    std::vector<Data::MappedRead> reads;
    reads.reserve(clipped.size());
    for (const auto& record : clipped)
        reads.push_back(WindowRead(record, start, length));

    const Consensus::IntegratorConfig config{settings.MinZScore, kScoreDiff};
    Consensus::Integrator integrator{windowTemplate, config};
    // Only VALID reads count toward Coverage; refused and non-offerable reads do not, so more than
    // Coverage reads may be offered before the loop stops.
    int32_t valid = 0;
    std::map<Consensus::EvaluatorState, int64_t> refused;
    for (const auto& read : reads) {
        if (!Offerable(read)) continue;
        const Consensus::EvaluatorState state = integrator.AddRead(read);
        if (state == Consensus::EvaluatorState::VALID)
            ++valid;
        else
            ++refused[state];
        if (valid == job.Coverage) break;
    }
    // NumSubreads keeps the largest valid count over all windows, not their sum.
    job.NumSubreads = std::max(job.NumSubreads, valid);

    const bool converged = Converges(integrator, settings);
    // A window that did not converge records its refusals but not WindowsWithoutValidRead, and
    // NotConverged is never set here; a converged window with no valid read counts once.
    if (!converged || valid == 0) {
        PolishLosses lost;
        lost.RefusedReads = std::move(refused);
        if (converged) lost.WindowsWithoutValidRead = 1;
        job.Losses += lost;
    }
    if (!converged) {
        TANGO_LOG(DEBUG, "operator()") << "Not converged for cluster "
                                       << Utility::BoundedText(job.TranscriptName);
        return false;
    }
    // The integrator's conversion to a string gives its current consensus bases.
    const std::string polished = integrator;
    std::vector<uint8_t> clamped;
    Consensus::QualityValues qualities;
    if (valid > 0) {
        clamped = Consensus::ClampedConsensusQVs(integrator);
        qualities = Consensus::ConsensusQVs(integrator);
    } else {
        // No read speaks for these bases: they get quality 0, which also
        // brings the transcript's predicted accuracy down.
        clamped.assign(polished.size(), 0);
        // Every zero list is as long as the polished bases, so each window's entries line up with
        // its bases.
        qualities.Qualities.assign(polished.size(), 0);
        qualities.DeletionQVs.assign(polished.size(), 0);
        qualities.InsertionQVs.assign(polished.size(), 0);
        qualities.SubstitutionQVs.assign(polished.size(), 0);
    }
    job.PolishedBases += polished;
    job.ClampedQualities.push_back(std::move(clamped));
    job.ConsensusQualities.push_back(std::move(qualities));
    return true;
}

}  // namespace Tango
}  // namespace Zorvik
