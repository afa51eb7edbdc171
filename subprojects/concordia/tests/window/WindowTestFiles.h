#ifndef CONCORDIA_TESTS_WINDOW_WINDOWTESTFILES_H
#define CONCORDIA_TESTS_WINDOW_WINDOWTESTFILES_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "record/BamRecord.h"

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
    // The read's bases as sequenced; empty gives ACGT repeated over the
    // CIGAR's query length.
    std::string bases = {};
    // Aligned to the reverse strand: the record holds the reverse complement
    // of the bases.
    bool reverse = false;
    // Inter-pulse durations and pulse widths in frames, one per base in
    // sequencing order; written only when not empty.
    std::vector<uint16_t> ipd = {};
    std::vector<uint16_t> pulseWidth = {};
};

// A BAM file of the reads (in the given order) with @SQ lines for the
// references and its .zqi index beside it.
std::string WriteIndexedBam(const TempDir& dir, const std::string& name,
                            const std::vector<std::pair<std::string, int>>& references,
                            const std::vector<MappedRead>& reads);

// Every record of the BAM file, in file order.
std::vector<Zorvik::BAM::BamRecord> ReadRecords(const std::string& bam);

}  // namespace WindowTests

#endif
