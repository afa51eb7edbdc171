/*
 * Validates the settings and builds the truth transcriptome and the primer set, each from its own
 * stream of the seed. It then runs the molecule simulator one molecule at a time, handing each
 * plan, consensus read and subreads to a visitor while tallying RunCounts. It also writes the
 * molecule table and the canonical command line. Hole layout has a stream of its own too, so it
 * does not shift with how much the molecules draw.
 */
#include "Simulation.h"

#include <cstdio>
#include <stdexcept>

namespace Zorvik {
namespace SimData {
namespace {

// Streams of the seed that are not molecules (molecules use 0 .. 3n-1).
constexpr uint64_t kTruthStream = ~uint64_t{0} - 1;
// These streams count down from the top of the range, away from the molecule streams.
constexpr uint64_t kPrimerStream = ~uint64_t{0} - 2;
constexpr uint64_t kLayoutStream = ~uint64_t{0} - 3;

}  // namespace

SimSettings Simulation::Checked(SimSettings s)
{
    // Each rule throws invalid_argument before anything is generated, so a Simulation never holds
    // settings outside these ranges.
    if (s.Genes < 1 || s.Genes > 1000000) throw std::invalid_argument{"genes must be 1 to 1000000"};
    if (s.IsoformsPerGene < 1 || s.IsoformsPerGene > 20)
        throw std::invalid_argument{"isoforms per gene must be 1 to 20"};
    if (s.Molecules < 0 || s.Molecules > 100000000)
        throw std::invalid_argument{"molecules must be 0 to 100000000"};
    if (s.Samples < 1 || s.Samples > 999) throw std::invalid_argument{"samples must be 1 to 999"};
    if (s.MinFullPasses < 1 || s.MaxFullPasses < s.MinFullPasses || s.MaxFullPasses > 100)
        throw std::invalid_argument{"full passes must satisfy 1 <= min <= max <= 100"};
    if (s.ConcatemerFraction < 0.0 || s.PolyTFraction < 0.0 || s.ConcatemerFraction + s.PolyTFraction > 1.0)
        throw std::invalid_argument{"concatemer and poly(T) fractions must be 0 or more and add up to 1 at most"};
    if (s.CompressionLevel < 0 || s.CompressionLevel > 9)
        throw std::invalid_argument{"compression level must be 0 to 9"};
    if (s.Movie.empty() || s.Movie.find('/') != std::string::npos ||
        s.Movie.find_first_of(" \t\n") != std::string::npos)
        throw std::invalid_argument{"movie name must be non-empty, without '/' or blanks"};
    return s;
}

Simulation::Simulation(SimSettings settings)
    : settings_{Checked(std::move(settings))}
    , truth_{[this] {
        // settings_ is declared before truth_ and primers_, so it has already been checked when
        // these initialisers read it; reordering the members would break that.
        Random rng = Random::ForStream(settings_.Seed, kTruthStream);
        return Transcriptome::Generate(rng, settings_.Genes, settings_.IsoformsPerGene);
    }()}
    , primers_{[this] {
        Random rng = Random::ForStream(settings_.Seed, kPrimerStream);
        return PrimerSet::Generate(rng, settings_.Samples);
    }()}
    , simulator_{settings_, truth_, primers_}
{}

RunCounts Simulation::Run(const Visitor& visit) const
{
    RunCounts counts;
    Random layout = Random::ForStream(settings_.Seed, kLayoutStream);
    // Occupied holes are sparse and ascending, as in a real movie.
    int64_t hole = layout.Between(1, 5000);
    // A negative MaxSubreads means no cap; with 0, Subreads is never called.
    int64_t subreadsLeft = settings_.MaxSubreads < 0 ? INT64_MAX : settings_.MaxSubreads;
    std::vector<Subread> subreads;

    for (int64_t i = 0; i < settings_.Molecules; ++i) {
        // Holes are passed on as int32_t; 100000000 molecules at a mean step of 4.5 reach about
        // 450 million, which is still in range.
        if (hole > INT32_MAX) throw std::runtime_error{"hole numbers ran past the 32-bit range"};
        const MoleculePlan plan = simulator_.Plan(i, static_cast<int32_t>(hole));
        const CcsRead ccs = simulator_.Consensus(plan);
        subreads.clear();
        // After the cap is used up, molecules still get a consensus read but no subreads; with 3
        // left and 5 drawn, 3 are kept.
        if (subreadsLeft > 0) {
            subreads = simulator_.Subreads(plan);
            if (static_cast<int64_t>(subreads.size()) > subreadsLeft)
                subreads.resize(static_cast<size_t>(subreadsLeft));
            subreadsLeft -= static_cast<int64_t>(subreads.size());
        }

        ++counts.Molecules;
        ++counts.CcsReads;
        counts.CcsBases += static_cast<int64_t>(ccs.Bases.size());
        counts.Subreads += static_cast<int64_t>(subreads.size());
        for (const auto& s : subreads)
            counts.SubreadBases += static_cast<int64_t>(s.Bases.size());
        counts.Concatemers += plan.Concatemer;
        counts.PolyTReads += plan.PolyT;
        counts.TailNone += plan.Tail == TailKind::NONE;
        counts.TailShort += plan.Tail == TailKind::SHORT;
        counts.TailLong += plan.Tail == TailKind::LONG;

        // The visitor sees the subreads after the cap; the vector is reused, so its contents
        // change for the next molecule.
        visit(plan, ccs, subreads);
        // Each next molecule sits 1 to 8 holes further on, so holes stay ascending with gaps.
        hole += 1 + layout.Between(0, 7);
    }
    return counts;
}

void Simulation::WriteMoleculeTableHeader(std::ostream& out)
{
    out << "molecule\tccs_read\ttranscript\tgene\tsample\tkind\tpolya_kind\tpolya_length"
           "\tsecond_transcript\tfull_passes\tsubreads\tccs_length\tread_qv\n";
}

void Simulation::WriteMoleculeRow(std::ostream& out, const MoleculePlan& plan, const CcsRead& ccs,
                                  size_t numSubreads) const
{
    const Transcript& t = truth_.Transcripts()[plan.Transcript];
    // The concatemer label wins when PolyT is also set; second_transcript is '-' for every other
    // kind.
    const char* kind = plan.Concatemer ? "concatemer" : (plan.PolyT ? "polyT_head" : "full_length");
    out << plan.Index << '\t' << ccs.Name << '\t' << t.Id << '\t' << t.GeneId << '\t'
        << primers_.ThreePrime(plan.Sample).Name << '\t' << kind << '\t' << TailKindName(plan.Tail)
        << '\t' << plan.PolyALength << '\t'
        << (plan.Concatemer ? truth_.Transcripts()[plan.SecondTranscript].Id : std::string{"-"}) << '\t'
        << plan.FullPasses << '\t' << numSubreads << '\t' << ccs.Bases.size() << '\t' << plan.ReadQv
        << '\n';
}

}  // namespace SimData
}  // namespace Zorvik

namespace Zorvik {
namespace SimData {
namespace {

std::string Fraction(double value)
{
    char text[32];
    // %.6g keeps up to six significant digits and drops trailing zeros, so 0.02 prints as 0.02 and
    // 1.0 as 1.
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

}  // namespace

// Flags come in a fixed order and integers print in full, so the same values always give the same
// text.
std::string CanonicalCommandLine(const SimSettings& s)
{
    std::string cl = "tavrin3-simdata";
    cl += " --seed " + std::to_string(s.Seed);
    cl += " --genes " + std::to_string(s.Genes);
    cl += " --isoforms " + std::to_string(s.IsoformsPerGene);
    cl += " --molecules " + std::to_string(s.Molecules);
    cl += " --samples " + std::to_string(s.Samples);
    cl += " --max-subreads " + std::to_string(s.MaxSubreads);
    cl += " --movie " + s.Movie;
    cl += " --concatemer-fraction " + Fraction(s.ConcatemerFraction);
    cl += " --polyt-fraction " + Fraction(s.PolyTFraction);
    cl += " --min-passes " + std::to_string(s.MinFullPasses);
    cl += " --max-passes " + std::to_string(s.MaxFullPasses);
    cl += " --compression " + std::to_string(s.CompressionLevel);
    return cl;
}

}  // namespace SimData
}  // namespace Zorvik
