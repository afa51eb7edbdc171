#pragma once

#include <cstdint>
#include <string>

namespace Zorvik {
namespace SimData {

// Everything that decides the content of a simulated run. Two runs with equal
// settings write identical files.
struct SimSettings
{
    uint64_t Seed = 1;
    int Genes = 20;
    int IsoformsPerGene = 3;
    int64_t Molecules = 300;
    int Samples = 1;                 // 3' primers, one per sample
    int64_t MaxSubreads = -1;        // cap on the subreads written; -1: no cap, 0: none
    std::string Movie = "movie_2026a";

    // Molecule make-up (fractions of all molecules).
    double ConcatemerFraction = 0.02;
    double PolyTFraction = 0.03;
    double NoTailFraction = 0.10;
    double ShortTailFraction = 0.15;  // 1 to 15 bases; the rest get 20 to 60

    // Passes of the polymerase around the circular molecule.
    int MinFullPasses = 2;
    int MaxFullPasses = 14;
    double LeadingPartialRate = 0.85;
    double TrailingPartialRate = 0.85;

    // BGZF level of the BAM files: changes their bytes, not their content.
    int CompressionLevel = 6;
};

}  // namespace SimData
}  // namespace Zorvik

namespace Zorvik {
namespace SimData {

// The version of what the generator writes; it changes whenever the same
// settings start to give other reads, so that a data set cached under its
// command is made again (2: subreads drawn by the chemistry's model).
inline const char* GeneratorVersion() { return "2.0.0"; }

// The generator's command line that reproduces these settings, without the
// output folder (it goes into file headers, which must not depend on where
// the files are written).
std::string CanonicalCommandLine(const SimSettings& settings);

}  // namespace SimData
}  // namespace Zorvik
