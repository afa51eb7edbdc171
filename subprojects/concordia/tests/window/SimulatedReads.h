#ifndef CONCORDIA_TESTS_WINDOW_SIMULATEDREADS_H
#define CONCORDIA_TESTS_WINDOW_SIMULATEDREADS_H

#include <string>
#include <vector>

#include "WindowTestFiles.h"

namespace WindowTests {

// The chemistry of the fixture's read group.
extern const char* const kChemistry;

// `count` reads simulated by the chemistry's compiled model from the
// haplotypes in turn, every other pair from the reverse strand, each aligned
// end to end to the reference by the pairwise aligner (unaligned read ends
// soft-clipped), with the kinetics and signal-to-noise ratios the simulator
// drew. Hole numbers count from 1. The same seed gives the same reads.
std::vector<MappedRead> SimulateAlignedReads(const std::string& referenceName,
                                             const std::string& reference,
                                             const std::vector<std::string>& haplotypes,
                                             int count, unsigned seed);

}  // namespace WindowTests

#endif
