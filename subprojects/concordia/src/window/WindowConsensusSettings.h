#ifndef CONCORDIA_WINDOW_WINDOWCONSENSUSSETTINGS_H
#define CONCORDIA_WINDOW_WINDOWCONSENSUSSETTINGS_H

#include <cstdint>
#include <string>
#include <vector>

#include "window/ReferenceWindow.h"

namespace Zorvik {
namespace Consensus {

/// Options of the reference-window consensus and variant caller. The library
/// only reads them; a default-constructed record holds every default, which
/// is also what the polishing step of the polish tool runs with.
struct WindowConsensusSettings
{
    /// Alignment input (BAM file or dataset) whose reads are selected per window.
    std::string InputFile;
    /// Reference FASTA file, with its FASTA index beside it.
    std::string ReferenceFile;
    /// A variant is reported only with at least this confidence ...
    uint64_t MinConfidence = 40;
    /// ... and at least this coverage.
    uint64_t MinCoverage = 5;
    /// Most reads selected for one window.
    uint64_t MaxCoverage = 100;
    /// Least accuracy of a read against its part of the initial consensus;
    /// 0 or less accepts every read.
    double MinAlignmentAccuracy = 0.82;
    /// Least value of the smallest of a read's four signal-to-noise ratios.
    float MinSnr = 3.75f;
    /// Least mapping quality of a selected read.
    uint8_t MinMapQV = 10;
    /// Least read accuracy (the record's rq).
    float MinReadAccuracy = 0.65f;
    /// Minimum z-score of a window's integrator.
    double MinZScore = -3.4;
    /// Maximum error rate of the masking pass of polishing.
    double MaskErrorRate = 0.0;
    /// Radius of the masking pass; 0 means no masking pass.
    uint64_t MaskRadius = 0;
    /// Every reported variant gets the annotation "rows".
    bool AnnotateReadNames = false;
    /// Every reported variant gets the annotation "effectiveSiteoverage".
    bool ReportEffectiveCoverage = false;
    /// false gives all-zero consensus qualities.
    bool ComputeConsensusQVs = true;
    /// Iterations of the polishing loop.
    uint64_t MaxIterations = 40;
    /// Most reads given to the initial consensus.
    uint64_t MaxPoaCoverage = 11;
    /// Least number of spanning and of accepted reads for a consensus.
    uint64_t MinConsensusCoverage = 3;
    /// Neighbourhood of the polishing loop.
    uint64_t MutationNeighborhood = 20;
    /// Separation of the polishing loop.
    uint64_t MutationSeparation = 10;
    /// Second (diploid) polishing pass, ambiguity-aware comparison with the
    /// reference, allele splitting.
    bool Diploid = false;
    /// A read is dropped when its reference span times this exceeds its
    /// aligned query length.
    float MinAlignedQueryRatio = 0.1f;
    /// Order of a window's reads, a WindowReadSortStrategy value.
    uint32_t SortStrategy = 0;
    /// Width of the fixed-width reference windows.
    uint64_t WindowWidth = 500;
    /// Regions that restrict the windows; empty means whole sequences.
    std::vector<ReferenceWindow> Regions;
};

/// The polishing loop knows the record under this name.
using ConsensusSettings = WindowConsensusSettings;

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_WINDOW_WINDOWCONSENSUSSETTINGS_H
