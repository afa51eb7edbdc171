#ifndef CONCORDIA_TESTS_WINDOW_WINDOWTESTFILES_H
#define CONCORDIA_TESTS_WINDOW_WINDOWTESTFILES_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "TempDir.h"

// Small reference and alignment files for the window tests, written into a
// temporary folder.
namespace WindowTests {

using FastaRecords = std::vector<std::pair<std::string, std::string>>;

// A FASTA file of the records (bases wrapped at 60) with its .fai index.
std::string WriteIndexedFasta(const TempDir& dir, const std::string& name,
                              const FastaRecords& records);

// One mapped subread of movie mv1 on the given reference.
struct MappedRead
{
    int32_t hole;
    std::string reference;
    int32_t start;       // 0-based reference start
    std::string cigar;   // =, X, I, D and S only
    float accuracy = 0.9f;
    std::vector<float> snr = {8, 8, 8, 8};
    int mapQuality = 60;
};

// A BAM file of the reads (in the given order) with @SQ lines for the
// references and its .zqi index beside it.
std::string WriteIndexedBam(const TempDir& dir, const std::string& name,
                            const std::vector<std::pair<std::string, int>>& references,
                            const std::vector<MappedRead>& reads);

}  // namespace WindowTests

#endif
