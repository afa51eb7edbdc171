/*
 * Runs the simulator once for the whole suite into a temp folder named after the process id, then
 * reads its outputs back through the dataset, index-filter, whole-file and FASTA layers.
 * molecules.tsv is the reference: its rows, keyed by hole number, give each molecule's expected
 * subread and full-pass counts. A separate test checks the committed example folder the same way
 * for its five lowest hole numbers and its consensus count.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "dataset/DataSet.h"
#include "index/Compare.h"
#include "io/FastaReader.h"
#include "index/ZqiFilter.h"
#include "index/ZqiFilterQuery.h"
#include "index/ZqiFilterTypes.h"
#include "index/ZqiReadGroupFilters.h"
#include "query/EntireFileQuery.h"
#include "record/BamRecord.h"

namespace fs = std::filesystem;
using namespace Zorvik::BAM;

namespace {

// One row of molecules.tsv, with the consensus read name and the subread and full-pass counts the
// tests expect for that molecule.
struct MoleculeRow
{
    std::string CcsName;
    int Subreads = 0;
    int FullPasses = 0;
};

// molecules.tsv by hole number.
std::map<int32_t, MoleculeRow> ReadMoleculeTable(const fs::path& path)
{
    std::map<int32_t, MoleculeRow> rows;
    std::ifstream in{path};
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream fields{line};
        std::string molecule, ccs, transcript, gene, sample, kind, tailKind, tail, second, passes, subreads;
        // Columns are read by whitespace in a fixed order, so passes is the tenth field and
        // subreads the eleventh; only ccs, passes and subreads are kept.
        fields >> molecule >> ccs >> transcript >> gene >> sample >> kind >> tailKind >> tail >> second >> passes >> subreads;
        // The hole number is the text between the first and second '/' of the consensus name; for
        // "x/17/ccs", a is 1, b is 4 and substr(2, 2) gives "17", while std::stoi throws on a
        // non-numeric part.
        const size_t a = ccs.find('/');
        const size_t b = ccs.find('/', a + 1);
        rows[std::stoi(ccs.substr(a + 1, b - a - 1))] = {ccs, std::stoi(subreads), std::stoi(passes)};
    }
    return rows;
}

class SimDataReadBack : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The folder lives on the heap so the static members can share it, and the pid in its name
        // keeps concurrent test processes apart; remove_all clears anything left under the same
        // name.
        folder_ = new fs::path{fs::temp_directory_path() / ("simdata_readback_" + std::to_string(::getpid()))};
        fs::remove_all(*folder_);
        // The fixed seed makes the run repeatable; 3 genes with 2 isoforms give the 6 transcripts
        // and 12 molecules the tests count.
        const std::string command = std::string{SIMDATA_EXECUTABLE} +
                                    " --seed 3 --genes 3 --isoforms 2 --molecules 12 --threads 1 " +
                                    folder_->string() + " 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite()
    {
        fs::remove_all(*folder_);
        delete folder_;
    }
    // Created in SetUpTestSuite and deleted in TearDownTestSuite, so it is valid only while this
    // suite runs.
    static fs::path* folder_;
};

fs::path* SimDataReadBack::folder_ = nullptr;

}  // namespace

// polish fetches the subreads of one molecule through the index with a movie
// and hole filter; every molecule must come back whole, and only it.
TEST_F(SimDataReadBack, IndexedQueryFindsEachMoleculesSubreads)
{
    const auto molecules = ReadMoleculeTable(*folder_ / "molecules.tsv");
    ASSERT_EQ(molecules.size(), 12u);
    const DataSet subreads{(*folder_ / "subreads.subreadset.xml").string()};

    for (const auto& [hole, row] : molecules) {
        // A union holding one intersection: a record passes only if both its movie name and its
        // hole number match, which selects exactly one molecule's subreads.
        const ZqiFilter filter = ZqiFilter::Union(
            {ZqiFilter::Intersection({ZqiFilter{ZqiMovieNameFilter{"movie_2026a", Compare::EQUAL}},
                                      ZqiFilter{ZqiZmwFilter{hole, Compare::EQUAL}}})});
        ZqiFilterQuery query{filter, subreads};
        int found = 0;
        int fullPasses = 0;
        for (const BamRecord& record : query) {
            ++found;
            EXPECT_EQ(record.HoleNumber(), hole);
            EXPECT_EQ(record.SignalToNoise().size(), 4u);
            EXPECT_EQ(record.IPD().size(), record.Sequence().size());
            EXPECT_EQ(record.ReadGroup().SequencingChemistry(), "T/Q7-D7/5.0");
            // The model's pulse-width classes (3 stands for 3 frames or more)
            // and its inter-pulse durations come back through the frame codec.
            const auto pulseWidths = record.PulseWidth().Data();
            const auto ipds = record.IPD().Data();
            for (const uint16_t frames : pulseWidths)
                ASSERT_TRUE(frames >= 1 && frames <= 3) << frames;
            for (const uint16_t frames : ipds)
                ASSERT_TRUE(frames >= 1 && frames <= 5) << frames;
            // A subread counts as a full pass when both of the two lowest local-context flag bits
            // are set; the sum must equal the table's passes column.
            fullPasses += (record.LocalContextFlags() & 3) == 3;
        }
        EXPECT_EQ(found, row.Subreads) << row.CcsName;
        EXPECT_EQ(fullPasses, row.FullPasses) << row.CcsName;
    }
}

// refine reads the consensus reads through the ConsensusReadSet.
TEST_F(SimDataReadBack, ConsensusReadSetListsTheConsensusReads)
{
    const auto molecules = ReadMoleculeTable(*folder_ / "molecules.tsv");
    const DataSet ccs{(*folder_ / "ccs.consensusreadset.xml").string()};
    EntireFileQuery query{ccs};
    int count = 0;
    for (const BamRecord& record : query) {
        // Every consensus read must map to a table row by hole number; one without a row stops the
        // test.
        const auto row = molecules.find(record.HoleNumber());
        ASSERT_NE(row, molecules.end());
        EXPECT_EQ(record.FullName(), row->second.CcsName);
        EXPECT_EQ(record.NumPasses(), row->second.FullPasses);
        EXPECT_EQ(record.ReadGroup().ReadType(), "CCS");
        ++count;
    }
    EXPECT_EQ(count, 12);
}

// The truth and the primers read back through the FASTA layer that refine
// uses for its primer file; every molecule names a transcript of the truth.
TEST_F(SimDataReadBack, FastaFilesReadBackAndMoleculesNameTruthTranscripts)
{
    const auto primers = FastaReader::ReadAll((*folder_ / "primers.fasta").string());
    ASSERT_EQ(primers.size(), 2u);
    EXPECT_EQ(primers[0].Name(), "primer_5p");
    EXPECT_EQ(primers[1].Name(), "sample001_3p");

    const auto transcripts = FastaReader::ReadAll((*folder_ / "transcripts.fasta").string());
    ASSERT_EQ(transcripts.size(), 6u);
    std::set<std::string> ids;
    for (const auto& t : transcripts) {
        // The id is the header up to its first space, or the whole header when there is none,
        // which is what the table's transcript column must match.
        const std::string id = t.Name().substr(0, t.Name().find(' '));
        ids.insert(id);
        // Each header must state its own base count, for example " length=1500" for 1500 bases.
        EXPECT_NE(t.Name().find(" length=" + std::to_string(t.Bases().size())), std::string::npos) << t.Name();
    }
    std::ifstream table{*folder_ / "molecules.tsv"};
    std::string line;
    std::getline(table, line);
    int rows = 0;
    while (std::getline(table, line)) {
        std::istringstream fields{line};
        std::string molecule, ccs, transcript;
        fields >> molecule >> ccs >> transcript;
        EXPECT_EQ(ids.count(transcript), 1u) << line;
        ++rows;
    }
    EXPECT_EQ(rows, 12);
}

// The committed example feeds the end-to-end runs: its index and dataset must
// still be readable by the current index layer (regenerate it with
// examples/small/make.sh when a file format changes).
TEST(SimDataExample, CommittedExampleIsUsableThroughItsIndex)
{
    const fs::path example = fs::path{TAVRIN_SOURCE_DIR} / "examples" / "small";
    const auto molecules = ReadMoleculeTable(example / "molecules.tsv");
    ASSERT_FALSE(molecules.empty());
    const DataSet subreads{(example / "subreads.subreadset.xml").string()};
    int checked = 0;
    for (const auto& [hole, row] : molecules) {
        // The map is ordered by hole number, so the five lowest holes are the ones queried.
        if (++checked > 5) break;
        const ZqiFilter filter = ZqiFilter::Union(
            {ZqiFilter::Intersection({ZqiFilter{ZqiMovieNameFilter{"movie_2026a", Compare::EQUAL}},
                                      ZqiFilter{ZqiZmwFilter{hole, Compare::EQUAL}}})});
        ZqiFilterQuery query{filter, subreads};
        int found = 0;
        for (const BamRecord& record : query) {
            EXPECT_EQ(record.HoleNumber(), hole);
            ++found;
        }
        EXPECT_EQ(found, row.Subreads) << row.CcsName;
    }
    const DataSet ccs{(example / "ccs.consensusreadset.xml").string()};
    EntireFileQuery all{ccs};
    size_t count = 0;
    for (const BamRecord& record : all) {
        (void)record;
        ++count;
    }
    // The consensus set must hold exactly one read per table row.
    EXPECT_EQ(count, molecules.size());
}
