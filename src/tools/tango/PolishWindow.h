#ifndef TAVRIN3_TANGO_POLISHWINDOW_H
#define TAVRIN3_TANGO_POLISHWINDOW_H

#include <cstdint>
#include <string>
#include <vector>

#include "QualityValues.h"
#include "Read.h"
#include "record/BamRecord.h"
#include "tango/PolishLosses.h"

namespace Zorvik {
namespace Tango {

/// What the windows of one transcript are polished from, and what they
/// yield so far. The cluster task owns it; PolishWindow only appends.
struct WindowJob
{
    /// The transcript's bases (native orientation).
    std::string Template;
    /// The subreads mapped onto the transcript.
    std::vector<BAM::BamRecord> Mapped;
    /// The transcript's name, for the messages.
    std::string TranscriptName;
    /// Most reads that join one window's integrator.
    int32_t Coverage = 60;
    /// Most reads that joined any window so far.
    int32_t NumSubreads = 0;

    /// One entry per polished window, in window order.
    std::string PolishedBases;
    std::vector<std::vector<uint8_t>> ClampedQualities;
    std::vector<Consensus::QualityValues> ConsensusQualities;

    /// Windows kept without a valid read, and the engine's refusals in the
    /// windows that lost their polishing.
    PolishLosses Losses;
};

/// The engine's read of a mapped subread clipped to the window [start,
/// start + length): the aligned part of its bases (soft clips left out)
/// with their pulse codes, signal-to-noise ratios and chemistry, placed on
/// the window. Errors of a record without "sn" or of an unknown read group
/// or chemistry propagate.
Data::MappedRead WindowRead(const BAM::BamRecord& clipped, int32_t start, int32_t length);

/// Copies of the mapped records that overlap the window [start, start +
/// length), clipped to it; records left without bases are dropped.
std::vector<BAM::BamRecord> ClippedReads(const std::vector<BAM::BamRecord>& mapped, int32_t start,
                                         int32_t length);

/// Whether a window read may be offered to the integrator: it spans two
/// template bases or more and holds two bases or more, so the engine's span
/// errors never arise.
bool Offerable(const Data::MappedRead& read);

/// Polishes the template's bases [start, start + length) with up to
/// `Coverage` of the mapped subreads that overlap them. On convergence
/// appends the window's polished bases and quality values to the job and
/// returns true; otherwise returns false and leaves them unchanged. A window
/// that no read joined, or that does not converge, adds what it lost to the
/// job's losses.
bool PolishWindow(WindowJob& job, int32_t start, int32_t length);

}  // namespace Tango
}  // namespace Zorvik

#endif  // TAVRIN3_TANGO_POLISHWINDOW_H
