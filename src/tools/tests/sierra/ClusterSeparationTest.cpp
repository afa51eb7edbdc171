// Reads that must not share a cluster, run through the whole cluster tool:
// isoforms that differ by one exon, antisense transcripts and reads in the
// opposite orientation.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/RunTavrin3.h"
#include "tests/sierra/ClusterTestUtils.h"

using Zorvik::tests::RandomBases;
using Zorvik::tests::ReverseComplement;
using Zorvik::tests::RunTavrin3;
using Zorvik::tests::TempDir;
using Zorvik::tests::WithSubstitutions;

namespace {

using Clusters = std::set<std::set<std::string>>;

// Reads of one transcript: copies with substitutions at different places,
// so that no two reads are identical.
std::vector<std::string> ReadsOf(const std::string& transcript, int count, unsigned salt)
{
    std::vector<std::string> reads;
    for (int i = 0; i < count; ++i)
        reads.push_back(WithSubstitutions(transcript, 45 + salt + i, 3 + 5 * i + salt));
    return reads;
}

// Runs cluster on unaligned reads named mv1/<n>/ccs in the given order and
// returns its clusters as sets of read names (one-read clusters included).
Clusters ClusterReads(const std::vector<std::string>& reads)
{
    TempDir dir;
    std::ostringstream sam;
    sam << "@HD\tVN:1.6\tSO:unknown\n";
    for (size_t i = 0; i < reads.size(); ++i)
        sam << "mv1/" << i << "/ccs\t4\t*\t0\t255\t*\t*\t0\t0\t" << reads[i] << "\t*\n";
    const std::string samFile = dir.Write("reads.sam", sam.str());
    const std::string bam = dir.File("reads.bam");
    const std::string convert =
        std::string{SAMTOOLS_EXECUTABLE} + " view -b -o " + bam + " " + samFile;
    EXPECT_EQ(0, std::system(convert.c_str()));

    const auto result = RunTavrin3({"cluster", bam, dir.File("out.bam"), "-j", "2"});
    EXPECT_EQ(0, result.status) << result.err;
    std::map<std::string, std::set<std::string>> byTarget;
    std::istringstream lines{TempDir::Read(dir.File("out.cluster"))};
    std::string from;
    std::string to;
    lines >> from >> to;  // header
    while (lines >> from >> to)
        byTarget[to].insert(from);
    Clusters clusters;
    for (auto& cluster : byTarget)
        clusters.insert(std::move(cluster.second));
    return clusters;
}

std::set<std::string> Names(int first, int count)
{
    std::set<std::string> names;
    for (int i = first; i < first + count; ++i)
        names.insert("mv1/" + std::to_string(i) + "/ccs");
    return names;
}

}  // namespace

TEST(ClusterSeparation, IsoformsThatDifferByOneInternalExonStayApart)
{
    // Exons of 250, 200, x, 180 and 500 bases; the short isoform skips the
    // middle exon. Neither minimap2's band nor its joining of neighbouring
    // chains may make one alignment of the two.
    for (const size_t exon : {30, 45, 60, 100}) {
        const unsigned seed = 100 + static_cast<unsigned>(exon);
        const std::string head = RandomBases(450, seed);
        const std::string tail = RandomBases(680, seed + 1);
        const std::string withExon = head + RandomBases(exon, seed + 2) + tail;
        const std::string without = head + tail;
        std::vector<std::string> reads = ReadsOf(withExon, 3, 0);
        for (const auto& read : ReadsOf(without, 3, 2))
            reads.push_back(read);
        EXPECT_EQ((Clusters{Names(0, 3), Names(3, 3)}), ClusterReads(reads)) << exon;
    }
}

TEST(ClusterSeparation, AntisenseTranscriptsFormTwoClusters)
{
    // The antisense transcript covers the whole sense transcript on the
    // other strand, with a few differences of its own.
    const std::string sense = RandomBases(1200, 200);
    const std::string antisense = WithSubstitutions(ReverseComplement(sense), 97, 11);
    std::vector<std::string> reads = ReadsOf(sense, 3, 0);
    for (const auto& read : ReadsOf(antisense, 3, 2))
        reads.push_back(read);
    EXPECT_EQ((Clusters{Names(0, 3), Names(3, 3)}), ClusterReads(reads));
}

TEST(ClusterSeparation, ReverseComplementedReadDoesNotJoinTheClusterOfItsCopy)
{
    const std::string transcript = RandomBases(1100, 300);
    std::vector<std::string> reads = ReadsOf(transcript, 4, 0);
    reads.push_back(ReverseComplement(reads[1]));
    const Clusters clusters = ClusterReads(reads);
    EXPECT_EQ(1u, clusters.count(Names(0, 4)));
    // The copy stays alone (reads without any mapping are not listed).
    for (const auto& cluster : clusters)
        if (cluster.count("mv1/4/ccs") > 0) {
            EXPECT_EQ(1u, cluster.size());
        }
}
