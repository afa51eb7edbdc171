/*
 * Unit tests of the simulation core: the random engine and its distributions, the Phred table, the
 * consensus and subread error models, the generated transcriptome and primers, and the simulation
 * run. Determinism is checked by turning a whole run into one string and comparing the strings
 * across seeds. Other tests check counts, names, and the relations between a molecule's plan, its
 * consensus read and its subreads. The subread test compares the model with the consensus
 * library's chemistry simulator, drawing from two equally seeded engines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "ErrorModel.h"
#include "Random.h"
#include "Sequence.h"
#include "Simulation.h"
#include "SubreadModel.h"

#include "ModelConfig.h"
#include "ModelFactory.h"

using namespace Zorvik::SimData;

namespace {

// Small enough to run fast: 6 genes of 4 isoforms each and 40 molecules. All other settings keep
// their defaults.
SimSettings SmallSettings(uint64_t seed = 7)
{
    SimSettings s;
    s.Seed = seed;
    s.Genes = 6;
    s.IsoformsPerGene = 4;
    s.Molecules = 40;
    return s;
}

std::string Digest(const Simulation& sim)
{
    std::ostringstream out;
    sim.Truth().WriteFasta(out);
    sim.Primers().WriteFasta(out);
    sim.Run([&](const MoleculePlan& plan, const CcsRead& ccs, const std::vector<Subread>& subs) {
        sim.WriteMoleculeRow(out, plan, ccs, subs.size());
        out << ccs.Bases << '\n';
        for (auto q : ccs.Qualities) out << int(q) << ',';
        for (const auto& s : subs) {
            out << s.Name << ' ' << s.Bases << ' ' << int(s.ContextFlags) << '\n';
            for (auto v : s.Ipd) out << v << ',';
            for (auto v : s.PulseWidth) out << v << ',';
        }
    });
    return out.str();
}

}  // namespace

// The engine and every distribution are pinned: a change here changes every
// generated file, which the committed example would reveal.
TEST(SimDataRandom, FixedOutputForFixedSeed)
{
    Random a{42};
    Random b{42};
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(a.Next(), b.Next());
    }
    // Random's first draw must equal std::mt19937_64's first output for the same seed, which pins
    // the engine.
    std::mt19937_64 reference{42};
    Random c{42};
    EXPECT_EQ(c.Next(), reference());
    EXPECT_EQ(Random::Mix(0), 0xe220a8397b1dcdafULL);  // splitmix64 of 0
}

TEST(SimDataRandom, DistributionsStayInRange)
{
    Random rng{1};
    std::set<int64_t> seen;
    for (int i = 0; i < 5000; ++i) {
        // Between includes both ends, so all seven values from -3 to 3 must appear over 5000
        // draws.
        const int64_t v = rng.Between(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
        seen.insert(v);
        const double u = rng.Uniform();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        const double n = rng.Normal();
        ASSERT_GE(n, -6.0);
        ASSERT_LE(n, 6.0);
    }
    EXPECT_EQ(seen.size(), 7u);
    // Zero weights are never chosen: with weights 0, 0, 5 only index 2 can come out.
    EXPECT_EQ(rng.PickCumulative({0.0, 0.0, 5.0}), 2u);
    // Below needs a positive bound, so 0 throws.
    EXPECT_THROW(rng.Below(0), std::invalid_argument);
}

TEST(SimDataErrorModel, PhredTableMatchesDecades)
{
    // The error probability is 10^(-q/10), so q 20 gives 0.01. 93 is the largest accepted quality,
    // and 94 throws.
    const struct { int q; double p; } cases[] = {{0, 1.0}, {10, 0.1}, {20, 0.01}, {30, 0.001}, {93, 5.011872336272722e-10}};
    for (const auto& c : cases)
        EXPECT_NEAR(ErrorProbability(c.q), c.p, c.p * 1e-12) << c.q;
    EXPECT_THROW(ErrorProbability(94), std::invalid_argument);
}

TEST(SimDataErrorModel, ConsensusErrorsFollowTheReadQuality)
{
    Random rng{3};
    const std::string tmpl = RandomBases(rng, 20000);
    const ConsensusRead ccs = ApplyConsensusErrors(rng, tmpl, 30);
    ASSERT_EQ(ccs.Qualities.size(), ccs.Bases.size());
    size_t differences = 0;
    // Only the first 200 positions are compared. An insertion or deletion shifts all later bases,
    // which a position-by-position count would add up as many differences.
    for (size_t i = 0; i < std::min(tmpl.size(), size_t{200}); ++i)
        differences += tmpl[i] != ccs.Bases[i];
    EXPECT_LT(differences, 20u);  // Q30: one error per thousand bases
}

// Subreads are exactly what the engine's simulator of their chemistry draws
// from the same engine state: bases, pulse widths, inter-pulse durations and
// signal-to-noise ratios; rq counts the walk's errors.
TEST(SimDataSubreadModel, SubreadsAreTheChemistrySimulatorsReads)
{
    Random rng{3};
    const std::string tmpl = RandomBases(rng, 3000);
    const SubreadModel model{SubreadModelName()};
    // Two engines share one seed: one feeds the model and the other the reference simulator, so
    // equal reads mean both consumed the same draws in the same order.
    std::minstd_rand0 engine{12345};
    std::minstd_rand0 same{12345};
    const RawRead read = model.Simulate(engine, tmpl);

    const auto reference = Zorvik::Consensus::ModelFactory::Create(SubreadChemistry(), Zorvik::Data::SNR{8, 8, 8, 8})
                               ->SimulateRead(&same, tmpl, "reference");
    const Zorvik::Data::Read& expected = reference.first;
    EXPECT_EQ(read.Bases, expected.Seq);
    ASSERT_EQ(read.PulseWidth.size(), read.Bases.size());
    ASSERT_EQ(read.Ipd.size(), read.Bases.size());
    for (size_t i = 0; i < read.Bases.size(); ++i) {
        ASSERT_EQ(read.PulseWidth[i], expected.PW[i]) << i;
        ASSERT_EQ(read.Ipd[i], expected.IPD[i]) << i;
    }
    ASSERT_EQ(read.Snr.size(), 4u);
    for (size_t c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(read.Snr[c], static_cast<float>(expected.SignalToNoise[c]));
    // Equal engine states after both runs show that the model consumed exactly as many draws as
    // the reference.
    EXPECT_EQ(engine, same);

    // The walk's errors, counted from its moves, against a plain alignment
    // bound: the read differs from the template by at least |length change|.
    size_t inserted = 0;
    size_t deleted = 0;
    for (const auto move : reference.second) {
        inserted += move == Zorvik::Consensus::MoveType::SAME_BASE_INSERT ||
                    move == Zorvik::Consensus::MoveType::OTHER_BASE_INSERT;
        deleted += move == Zorvik::Consensus::MoveType::DELETION;
    }
    // Each insertion move adds a base and each deletion removes one. For example, 3000 template
    // bases with 40 insertions and 30 deletions give 3010.
    EXPECT_EQ(read.Bases.size(), tmpl.size() + inserted - deleted);
    const double indelRate = double(inserted + deleted) / double(tmpl.size());
    // Accuracy cannot exceed one minus the indel rate. The 1e-6 absorbs float rounding.
    EXPECT_LE(read.Accuracy, 1.0 - indelRate + 1e-6);
    EXPECT_GT(read.Accuracy, 0.7f);
    EXPECT_LT(read.Accuracy, 1.0f);
}

TEST(SimDataSubreadModel, UnknownModelIsRefused)
{
    // A name missing from the chemistry table is refused at construction.
    EXPECT_ANY_THROW(SubreadModel{"T/Q0-D0/0.0::PwSnr::Compiled"});
}

TEST(SimDataTruth, IsoformsAreDistinctAndAntisensePairExists)
{
    Random rng{11};
    // 5 genes with 6 isoforms each give 30 transcripts, and all 30 sequences must differ.
    const Transcriptome truth = Transcriptome::Generate(rng, 5, 6);
    ASSERT_EQ(truth.Transcripts().size(), 30u);
    std::set<std::string> sequences;
    std::set<std::string> kinds;
    for (const auto& t : truth.Transcripts()) {
        sequences.insert(t.Sequence);
        kinds.insert(t.Kind);
        size_t sum = 0;
        // Exon lengths must add up to the transcript length.
        for (int l : t.ExonLengths) sum += size_t(l);
        EXPECT_EQ(sum, t.Sequence.size());
    }
    EXPECT_EQ(sequences.size(), 30u);
    EXPECT_EQ(kinds, (std::set<std::string>{"canonical", "skipped_exon", "alt_3p_end", "skipped_exon+alt_3p_end"}));
    const Gene& first = truth.Genes().front();
    const Gene& last = truth.Genes().back();
    // The last gene pairs with the first as its antisense partner: it lies on the opposite strand,
    // and its first exon is the reverse complement of the first gene's last exon.
    EXPECT_EQ(last.AntisenseOf, first.Id);
    EXPECT_NE(last.Strand, first.Strand);
    EXPECT_EQ(last.Exons.front(), ReverseComplement(first.Exons.back()));
}

TEST(SimDataSimulation, SameSeedSameReadsOtherSeedOtherReads)
{
    const Simulation a{SmallSettings(7)};
    const Simulation b{SmallSettings(7)};
    const Simulation c{SmallSettings(8)};
    const std::string da = Digest(a);
    EXPECT_EQ(da, Digest(b));
    // The same seed must reproduce every byte of the digest, and a different seed must change it.
    EXPECT_NE(da, Digest(c));
}

TEST(SimDataSimulation, SubreadCapLeavesConsensusReadsUnchanged)
{
    SimSettings capped = SmallSettings();
    // The cap of 25 applies to the run's total subreads, not to each molecule, so 40 molecules
    // yield exactly 25.
    capped.MaxSubreads = 25;
    std::vector<std::string> full, cut;
    int64_t subreads = 0;
    Simulation{SmallSettings()}.Run([&](const MoleculePlan&, const CcsRead& ccs, const std::vector<Subread>&) {
        full.push_back(ccs.Bases);
    });
    const RunCounts counts = Simulation{capped}.Run(
        [&](const MoleculePlan&, const CcsRead& ccs, const std::vector<Subread>& subs) {
            cut.push_back(ccs.Bases);
            subreads += int64_t(subs.size());
        });
    // Capping subreads must leave every consensus read as it was, so subread drawing must not
    // disturb the draws that make consensus reads.
    EXPECT_EQ(full, cut);
    EXPECT_EQ(subreads, 25);
    EXPECT_EQ(counts.Subreads, 25);
}

TEST(SimDataSimulation, MoleculesCarryConsistentReadsAndSubreads)
{
    SimSettings s = SmallSettings(5);
    s.Molecules = 400;
    s.Samples = 2;
    const Simulation sim{s};
    int32_t lastHole = -1;
    int64_t fullLength = 0;
    const RunCounts counts = sim.Run([&](const MoleculePlan& plan, const CcsRead& ccs,
                                         const std::vector<Subread>& subs) {
        // Hole numbers rise strictly in the order the molecules are yielded.
        EXPECT_GT(plan.HoleNumber, lastHole);
        lastHole = plan.HoleNumber;
        EXPECT_EQ(ccs.Name, s.Movie + "/" + std::to_string(plan.HoleNumber) + "/ccs");
        EXPECT_EQ(ccs.Bases.size(), ccs.Qualities.size());
        EXPECT_GE(ccs.ReadAccuracy, 0.99f);
        // The reverse barcode index is the sample number plus one.
        EXPECT_EQ(ccs.BarcodeReverse, 1 + plan.Sample);
        if (plan.PolyT) {
            // PolyT reads start with a T run: at least 17 of the first 20 bases must be T.
            const std::string head = ccs.Bases.substr(0, 20);
            EXPECT_GE(std::count(head.begin(), head.end(), 'T'), 17) << ccs.Name;
        }
        int full = 0;
        bool reverse = false;
        for (size_t i = 0; i < subs.size(); ++i) {
            const Subread& sub = subs[i];
            EXPECT_EQ(sub.Name, s.Movie + "/" + std::to_string(plan.HoleNumber) + "/" +
                                    std::to_string(sub.QueryStart) + "_" + std::to_string(sub.QueryEnd));
            EXPECT_EQ(sub.QueryEnd - sub.QueryStart, int32_t(sub.Bases.size()));
            if (i > 0) {
                // Each subread starts strictly after the previous one ends, leaving a gap between
                // them.
                EXPECT_GT(sub.QueryStart, subs[i - 1].QueryEnd);
                // Strands are required to alternate only between consecutive full-pass subreads of
                // at least 50 bases joined at an adapter. Shorter or partial subreads are skipped.
                if (sub.Bases.size() >= 50 && subs[i - 1].Bases.size() >= 50 &&
                    (sub.ContextFlags & ADAPTER_BEFORE) && (subs[i - 1].ContextFlags & ADAPTER_AFTER) &&
                    (subs[i - 1].ContextFlags & ADAPTER_BEFORE)) {
                    EXPECT_NE(sub.ReverseStrand, reverse);
                }
            }
            reverse = sub.ReverseStrand;
            // A full pass has adapters on both sides, and their count must equal the consensus
            // read's np.
            full += (sub.ContextFlags & (ADAPTER_BEFORE | ADAPTER_AFTER)) == (ADAPTER_BEFORE | ADAPTER_AFTER);
        }
        EXPECT_EQ(full, ccs.NumPasses);
        fullLength += !plan.PolyT && !plan.Concatemer;
    });
    EXPECT_EQ(counts.Molecules, 400);
    EXPECT_GT(counts.Concatemers, 0);
    EXPECT_GT(counts.PolyTReads, 0);
    EXPECT_GT(counts.TailNone, 0);
    EXPECT_GT(counts.TailShort, 0);
    EXPECT_GT(counts.TailLong, 0);
    // Most molecules are plain full-length ones: more than 340 of 400 are neither polyT reads nor
    // concatemers.
    EXPECT_GT(fullLength, 340);
}

TEST(SimDataSimulation, RefusesNonsenseSettings)
{
    // Each case starts from valid settings and changes a single field, so any throw is due to that
    // field.
    const auto bad = [](auto change) {
        SimSettings s = SmallSettings();
        change(s);
        return s;
    };
    EXPECT_THROW(Simulation{bad([](SimSettings& s) { s.Genes = 0; })}, std::invalid_argument);
    EXPECT_THROW(Simulation{bad([](SimSettings& s) { s.IsoformsPerGene = 21; })}, std::invalid_argument);
    EXPECT_THROW(Simulation{bad([](SimSettings& s) { s.Movie = "a/b"; })}, std::invalid_argument);
    // A minimum pass count above the maximum is refused.
    EXPECT_THROW(Simulation{bad([](SimSettings& s) { s.MinFullPasses = 5; s.MaxFullPasses = 4; })},
                 std::invalid_argument);
}

// refine refuses primer files whose names lack a 5p/3p suffix or whose
// sequences repeat (also as reverse complements), and collapses primers that
// share 25 leading bases; the generated primers must pass all of that.
TEST(SimDataPrimers, PrimersSuitRefine)
{
    Random rng{9};
    const PrimerSet primers = PrimerSet::Generate(rng, 12);
    // One 5' primer plus one 3' primer per sample, so 12 samples give 13.
    ASSERT_EQ(primers.All().size(), 13u);
    EXPECT_EQ(primers.FivePrime().Name, "primer_5p");
    // Sample numbers in names have three digits and start at 1, so index 11 is sample012.
    EXPECT_EQ(primers.ThreePrime(11).Name, "sample012_3p");
    std::set<std::string> seen;
    for (const auto& p : primers.All()) {
        const std::string suffix = p.Name.substr(p.Name.size() - 2);
        EXPECT_TRUE(suffix == "5p" || suffix == "3p") << p.Name;
        EXPECT_TRUE(seen.insert(p.Sequence).second) << p.Name;
        // Both orientations go into one set, so a primer equal to another's reverse complement, or
        // to its own, fails the insert.
        EXPECT_TRUE(seen.insert(ReverseComplement(p.Sequence)).second) << p.Name;
    }
    for (const auto& a : primers.All())
        for (const auto& b : primers.All()) {
            if (&a == &b) continue;
            // Each ordered pair is compared in both orientations, and a primer is never compared
            // with itself.
            for (const std::string& other : {b.Sequence, ReverseComplement(b.Sequence)}) {
                size_t shared = 0;
                while (shared < a.Sequence.size() && shared < other.size() && a.Sequence[shared] == other[shared])
                    ++shared;
                EXPECT_LT(shared, 25u) << a.Name << " vs " << b.Name;
            }
        }
    std::ostringstream fasta;
    primers.WriteFasta(fasta);
    // The FASTA starts with the 5' primer's header line.
    EXPECT_EQ(fasta.str().substr(0, 11), ">primer_5p\n");
}
