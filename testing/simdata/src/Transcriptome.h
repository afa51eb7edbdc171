#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "Random.h"

namespace Zorvik {
namespace SimData {

// One gene: its exons in transcription order (5' to 3' of the RNA).
struct Gene
{
    std::string Id;
    char Strand = '+';
    std::vector<std::string> Exons;
    std::string AntisenseOf;  // id of the gene whose 3' end this one overlaps
};

// One isoform. Its sequence is the RNA, 5' to 3', without a poly(A) tail.
struct Transcript
{
    std::string Id;
    std::string GeneId;
    std::string Kind;              // canonical, skipped_exon, alt_3p_end, skipped_exon+alt_3p_end
    std::vector<int> ExonIndices;  // exons of the gene used, in order
    std::vector<int> ExonLengths;  // length of each used exon (the last one may be cut)
    std::string Sequence;
    double Weight = 1.0;           // relative expression
    std::string AntisenseOf;
    char Strand = '+';

    std::string FastaHeader() const;
};

// The truth of a simulated run: genes and their isoforms.
//
// Isoform 0 of a gene uses every exon. Further isoforms alternate between
// skipping one internal exon and ending at an earlier 3' site inside the last
// exon (alternative polyadenylation), then combine the two. When there are at
// least two genes, the last gene is antisense to the first: its first exon is
// the reverse complement of the first gene's last exon, as for convergent
// genes whose 3' ends overlap.
class Transcriptome
{
public:
    static Transcriptome Generate(Random& rng, int numGenes, int isoformsPerGene);

    const std::vector<Gene>& Genes() const { return genes_; }
    const std::vector<Transcript>& Transcripts() const { return transcripts_; }

    // A transcript index drawn by expression weight.
    size_t PickTranscript(Random& rng) const;

    void WriteFasta(std::ostream& out, size_t lineWidth = 80) const;

private:
    void AddIsoforms(Random& rng, const Gene& gene, int count);

    std::vector<Gene> genes_;
    std::vector<Transcript> transcripts_;
    std::vector<double> cumulativeWeight_;
};

}  // namespace SimData
}  // namespace Zorvik
