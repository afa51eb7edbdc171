/*
 * Generates the truth transcriptome. Each gene gets 4 to 8 random exons, AddIsoforms derives its
 * isoforms from them, and a running sum of the transcript weights is then stored for
 * PickTranscript. Everything is drawn in order from one Random, so one generator state gives one
 * transcriptome. WriteFasta writes each transcript under its FastaHeader, wrapped to a fixed
 * width.
 */
#include "Transcriptome.h"

#include <cstdio>
#include <set>
#include <stdexcept>

#include "Sequence.h"

namespace Zorvik {
namespace SimData {
namespace {

std::string JoinInts(const std::vector<int>& values)
{
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) text += ',';
        text += std::to_string(values[i]);
    }
    return text;
}

std::string NumberedId(const char* prefix, int number, int width)
{
    char buffer[32];
    // The number is zero-padded to the width, so prefix G with number 7 and width 4 gives G0007.
    std::snprintf(buffer, sizeof buffer, "%s%0*d", prefix, width, number);
    return buffer;
}

// Expression levels spread over two orders of magnitude, drawn from a fixed
// ladder so that no logarithm or power function is needed.
double DrawWeight(Random& rng)
{
    static const double ladder[] = {1.0, 1.5, 2.0, 3.0, 5.0, 8.0, 12.0, 20.0, 35.0, 60.0};
    // Ten levels spanning 1 to 60, each equally likely.
    return ladder[rng.Below(sizeof ladder / sizeof ladder[0])];
}

}  // namespace

std::string Transcript::FastaHeader() const
{
    std::string header = Id + " gene=" + GeneId + " strand=" + std::string(1, Strand) +
                         " kind=" + Kind + " exons=" + JoinInts(ExonIndices) +
                         " exon_lengths=" + JoinInts(ExonLengths) +
                         " length=" + std::to_string(Sequence.size());
    if (!AntisenseOf.empty()) header += " antisense_of=" + AntisenseOf;
    return header;
}

Transcriptome Transcriptome::Generate(Random& rng, int numGenes, int isoformsPerGene)
{
    if (numGenes < 1) throw std::invalid_argument{"at least one gene is needed"};
    if (isoformsPerGene < 1) throw std::invalid_argument{"at least one isoform per gene is needed"};

    Transcriptome result;
    // Zero-padded ids of equal width sort in gene order; up to 1000000 genes fit in seven digits.
    const int width = numGenes < 10000 ? 4 : 7;
    for (int g = 0; g < numGenes; ++g) {
        Gene gene;
        gene.Id = NumberedId("G", g, width);
        gene.Strand = rng.Below(2) ? '+' : '-';
        // Enough exons that every isoform kind has room: first and last exons
        // carry the UTRs and are longer than the internal ones.
        const int numExons = static_cast<int>(rng.Between(4, 8));
        for (int e = 0; e < numExons; ++e) {
            size_t length;
            if (e == 0)
                length = static_cast<size_t>(rng.Between(120, 320));
            else if (e == numExons - 1)
                length = static_cast<size_t>(rng.Between(350, 800));
            else
                length = static_cast<size_t>(rng.Between(70, 260));
            gene.Exons.push_back(RandomBases(rng, length));
        }
        // The last gene's first exon is drawn and then replaced, so the draws that follow are
        // unchanged; with one gene there is no partner.
        if (numGenes >= 2 && g == numGenes - 1) {
            const Gene& partner = result.genes_.front();
            gene.Strand = partner.Strand == '+' ? '-' : '+';
            gene.AntisenseOf = partner.Id;
            gene.Exons.front() = ReverseComplement(partner.Exons.back());
        }
        result.genes_.push_back(gene);
        // The reference into genes_ is taken after push_back, so a reallocation cannot leave it
        // dangling.
        result.AddIsoforms(rng, result.genes_.back(), isoformsPerGene);
    }

    // Cumulative weights follow transcript order: weights 2, 5 and 1 give {2, 7, 8}.
    double sum = 0.0;
    for (const auto& t : result.transcripts_) {
        sum += t.Weight;
        result.cumulativeWeight_.push_back(sum);
    }
    return result;
}

void Transcriptome::AddIsoforms(Random& rng, const Gene& gene, int count)
{
    const int numExons = static_cast<int>(gene.Exons.size());
    // Genes have 4 to 8 exons, so there are 2 to 6 internal exons; skip stays within
    // 1..numInternal and never drops the first or last exon.
    const int numInternal = numExons - 2;
    const int lastLength = static_cast<int>(gene.Exons.back().size());
    std::set<std::string> seen;

    for (int k = 0; k < count; ++k) {
        int skip = -1;    // internal exon left out, or none
        int cutBy = 0;    // bases removed from the end of the last exon
        if (k > 0) {
            // With five exons and a 500-base last exon, k = 1 skips exon 1, k = 2 cuts 150 bases,
            // k = 3 skips exon 2 and cuts 150, and k = 4 skips exon 2.
            const int variant = (k - 1) % 3;   // skip, alternative end, both
            const int round = (k - 1) / 3;
            if (variant != 1) skip = 1 + (round + (variant == 2 ? 1 : 0)) % numInternal;
            if (variant != 0) cutBy = (lastLength * (3 + round % 4)) / 10;
        }
        // Keep every isoform distinct, whatever the exon count.
        std::string key = std::to_string(skip) + ":" + std::to_string(cutBy);
        int attempts = 0;
        // A repeated skip:cut pair moves the cut 17 bases further. Once the cut would leave under
        // 100 bases, it resets to 0 and skip advances through none, 1, ..., numInternal and back
        // to none.
        while (seen.count(key)) {
            if (++attempts > 100000) throw std::invalid_argument{"too many isoforms per gene"};
            cutBy += 17;
            if (cutBy > lastLength - 100) {
                cutBy = 0;
                skip = skip < 0 ? 1 : (skip == numInternal ? -1 : skip + 1);
            }
            key = std::to_string(skip) + ":" + std::to_string(cutBy);
        }
        seen.insert(key);

        Transcript t;
        t.Id = gene.Id + "_T" + std::to_string(k);
        t.GeneId = gene.Id;
        t.Strand = gene.Strand;
        t.AntisenseOf = gene.AntisenseOf;
        if (skip < 0 && cutBy == 0)
            t.Kind = "canonical";
        else if (cutBy == 0)
            t.Kind = "skipped_exon";
        else if (skip < 0)
            t.Kind = "alt_3p_end";
        else
            t.Kind = "skipped_exon+alt_3p_end";
        for (int e = 0; e < numExons; ++e) {
            if (e == skip) continue;
            std::string exon = gene.Exons[e];
            // Only the last exon is shortened, by cutBy bases from its 3' end.
            if (e == numExons - 1) exon.resize(exon.size() - static_cast<size_t>(cutBy));
            t.ExonIndices.push_back(e);
            t.ExonLengths.push_back(static_cast<int>(exon.size()));
            t.Sequence += exon;
        }
        // Weights are drawn after each isoform's exons, one per isoform, in isoform order.
        t.Weight = DrawWeight(rng);
        transcripts_.push_back(std::move(t));
    }
}

size_t Transcriptome::PickTranscript(Random& rng) const
{
    return rng.PickCumulative(cumulativeWeight_);
}

void Transcriptome::WriteFasta(std::ostream& out, size_t lineWidth) const
{
    for (const auto& t : transcripts_) {
        out << '>' << t.FastaHeader() << '\n';
        // Each line holds lineWidth bases, and the final line holds whatever remains.
        for (size_t pos = 0; pos < t.Sequence.size(); pos += lineWidth)
            out << t.Sequence.substr(pos, lineWidth) << '\n';
    }
}

}  // namespace SimData
}  // namespace Zorvik
