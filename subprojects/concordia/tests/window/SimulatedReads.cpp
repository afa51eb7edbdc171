/*
 * Builds aligned test reads for the window tests. Each read is simulated from a haplotype by the
 * model ModelFactory creates for kChemistry. It is then aligned back to the reference with the
 * pairwise aligner and packed into a MappedRead with its start, CIGAR, bases, strand, kinetics and
 * signal-to-noise ratios. AlignToReference turns the aligner's transcript into a CIGAR, and
 * SimulateAlignedReads calls it once per read. One minstd_rand0 engine, seeded once, feeds every
 * simulation in turn, so a read depends on its position in the loop as well as on the seed.
 */
#include "SimulatedReads.h"

#include <random>

#include "ModelFactory.h"
#include "Sequence.h"
#include "align/Align.h"

namespace WindowTests {
namespace {

// The CIGAR of a global alignment of the read to the reference: read bases
// before the first and after the last aligned base become soft clips,
// reference bases there move the start or are left out.
struct Alignment
{
    // Reference offset of the first aligned column: one is added for each D that comes before the
    // first M or R of the transcript.
    int32_t start = 0;
    std::string cigar;
};

char CigarLetter(const char transcriptLetter)
{
    switch (transcriptLetter) {
        case 'M':
            return '=';
        case 'R':
            return 'X';
        default:
            return transcriptLetter;  // I and D
    }
}

Alignment AlignToReference(const std::string& reference, const std::string& read)
{
    // The reference is the target and the read the query; the transcript has one letter per
    // alignment column.
    std::string transcript =
        Zorvik::Align::Align(reference, read, Zorvik::Align::AlignConfig::Default())
            ->Transcript();
    Alignment alignment;
    const size_t first = transcript.find_first_of("MR");
    const size_t last = transcript.find_last_of("MR");
    std::string letters;
    int32_t leadingClip = 0;
    int32_t trailingClip = 0;
    for (size_t i = 0; i < transcript.size(); ++i) {
        const char letter = transcript[i];
        // Example: the transcript DDIMMRMI has first 3 and last 6, which gives start 2, one
        // leading and one trailing clip, letters ==X=, and the CIGAR 1S2=1X1=1S.
        if (i < first || i > last) {
            int32_t& clip = i < first ? leadingClip : trailingClip;
            if (letter == 'I') ++clip;
            // A D after the last aligned column is reference left out of the read, so it changes
            // neither the clip nor the start.
            if (letter == 'D' && i < first) ++alignment.start;
            continue;
        }
        letters += CigarLetter(letter);
    }
    if (leadingClip > 0) alignment.cigar += std::to_string(leadingClip) + 'S';
    // Run-length encoding: each pass takes the longest run of equal letters from i and appends its
    // length and letter, so II inside the span becomes 2I.
    for (size_t i = 0; i < letters.size();) {
        size_t j = i;
        while (j < letters.size() && letters[j] == letters[i]) ++j;
        alignment.cigar += std::to_string(j - i) + letters[i];
        i = j;
    }
    if (trailingClip > 0) alignment.cigar += std::to_string(trailingClip) + 'S';
    return alignment;
}

// Widens each 8-bit value to uint16_t unchanged.
std::vector<uint16_t> Frames(const std::vector<uint8_t>& values)
{
    return {values.begin(), values.end()};
}

}  // namespace

const char* const kChemistry = "T/Q7-D7/5.0";

std::vector<MappedRead> SimulateAlignedReads(const std::string& referenceName,
                                             const std::string& reference,
                                             const std::vector<std::string>& haplotypes,
                                             const int count, const unsigned seed)
{
    using Zorvik::Consensus::ReverseComplement;
    const auto model =
        Zorvik::Consensus::ModelFactory::Create(kChemistry, Zorvik::Data::SNR{8, 8, 8, 8});
    std::minstd_rand0 engine{seed};
    std::vector<MappedRead> reads;
    for (int n = 0; n < count; ++n) {
        // Haplotypes are taken in turn, and the strand flips after each full round. With two
        // haplotypes, reads 0 and 1 are forward, 2 and 3 reverse, 4 and 5 forward again; with one
        // haplotype the strands alternate.
        const std::string& haplotype = haplotypes[n % haplotypes.size()];
        const bool reverse = (n / haplotypes.size()) % 2 == 1;
        // A reverse read is simulated from the reverse complement, so its bases are in sequencing
        // order. Only the first member of the returned pair is kept.
        const Zorvik::Data::Read simulated =
            model
                ->SimulateRead(&engine, reverse ? ReverseComplement(haplotype) : haplotype,
                               "sim")
                .first;
        // Reverse-complementing a reverse read before aligning puts it on the reference strand, so
        // the start and CIGAR are in reference orientation. read.bases still receives the
        // simulated bases.
        const Alignment alignment = AlignToReference(
            reference, reverse ? ReverseComplement(simulated.Seq) : simulated.Seq);
        const Zorvik::Data::SNR& snr = simulated.SignalToNoise;
        // Hole numbers are n + 1.
        MappedRead read{n + 1, referenceName, alignment.start, alignment.cigar};
        read.snr = {static_cast<float>(snr.A), static_cast<float>(snr.C),
                    static_cast<float>(snr.G), static_cast<float>(snr.T)};
        read.bases = simulated.Seq;
        read.reverse = reverse;
        read.ipd = Frames(simulated.IPD);
        read.pulseWidth = Frames(simulated.PW);
        reads.push_back(read);
    }
    return reads;
}

}  // namespace WindowTests
