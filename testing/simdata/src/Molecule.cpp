/*
 * Turns a molecule's index into its plan, its consensus read and its subreads. Plan draws
 * everything about the molecule at once, and Consensus and Subreads then build bases from that
 * plan. Each of the three steps seeds a separate random stream from the seed and the molecule
 * index. One step's draws therefore never shift another's, and a molecule's reads do not depend on
 * how many molecules come before it.
 */
#include "Molecule.h"

#include <algorithm>

#include "ErrorModel.h"
#include "Sequence.h"

namespace Zorvik {
namespace SimData {
namespace {

enum StreamKind : uint64_t
{
    PLAN_STREAM = 0,
    CCS_STREAM = 1,
    SUBREAD_STREAM = 2,
};

// Gives each molecule three adjacent stream numbers. For example, molecule 7 gets 21 for its plan,
// 22 for its consensus read and 23 for its subreads.
uint64_t StreamOf(int64_t index, StreamKind kind) { return static_cast<uint64_t>(index) * 3 + kind; }

// Subreads shorter than this are dropped, as the instrument's read splitting does.
constexpr size_t kMinSubreadLength = 50;

}  // namespace

const char* TailKindName(TailKind kind)
{
    switch (kind) {
        case TailKind::NONE: return "none";
        case TailKind::SHORT: return "short";
        case TailKind::LONG: return "long";
    }
    // Reached only for a value outside the three enumerators.
    return "none";
}

MoleculeSimulator::MoleculeSimulator(const SimSettings& settings, const Transcriptome& truth,
                                     const PrimerSet& primers)
    : settings_{settings}, truth_{truth}, primers_{primers}, subreadModel_{SubreadModelName()}
{}

// The order of draws here fixes every molecule for a given seed, so inserting, removing or
// reordering a draw changes the whole data set.
MoleculePlan MoleculeSimulator::Plan(int64_t index, int32_t holeNumber) const
{
    Random rng = Random::ForStream(settings_.Seed, StreamOf(index, PLAN_STREAM));
    MoleculePlan plan;
    plan.Index = index;
    plan.HoleNumber = holeNumber;
    plan.Transcript = truth_.PickTranscript(rng);
    plan.Sample = static_cast<int>(rng.Below(static_cast<uint64_t>(primers_.Samples())));

    // One uniform number picks the kind. With concatemer 0.02 and poly(T) 0.03, u = 0.01 gives a
    // concatemer, u = 0.04 gives poly(T), and u = 0.06 gives neither.
    const double kind = rng.Uniform();
    plan.Concatemer = kind < settings_.ConcatemerFraction;
    plan.PolyT = !plan.Concatemer && kind < settings_.ConcatemerFraction + settings_.PolyTFraction;

    const double tail = rng.Uniform();
    // Poly(T) reads always get a long tail. Otherwise a draw above the no-tail and short-tail
    // fractions also gives a long tail.
    if (plan.PolyT || tail >= settings_.NoTailFraction + settings_.ShortTailFraction) {
        plan.Tail = TailKind::LONG;
        plan.PolyALength = static_cast<int>(rng.Between(20, 60));
    } else if (tail < settings_.NoTailFraction) {
        plan.Tail = TailKind::NONE;
    } else {
        plan.Tail = TailKind::SHORT;
        plan.PolyALength = static_cast<int>(rng.Between(1, 15));
    }
    // Only concatemers make these two extra draws, so the draws after them differ from those of
    // other molecules, but only within this molecule's plan stream.
    if (plan.Concatemer) {
        plan.SecondTranscript = truth_.PickTranscript(rng);
        plan.SecondPolyALength = static_cast<int>(rng.Between(20, 60));
    }

    plan.FullPasses = static_cast<int>(rng.Between(settings_.MinFullPasses, settings_.MaxFullPasses));
    plan.LeadingPartial = rng.Chance(settings_.LeadingPartialRate);
    plan.TrailingPartial = rng.Chance(settings_.TrailingPartialRate);
    // The partial passes therefore cover from 5% to 95% of the molecule.
    plan.LeadingFraction = 0.05 + 0.9 * rng.Uniform();
    plan.TrailingFraction = 0.05 + 0.9 * rng.Uniform();
    plan.FirstPassReverse = rng.Below(2) == 1;

    // More passes give a better consensus: Q20 (99%) to Q40 (99.99%).
    const int qv = 12 + 2 * plan.FullPasses + static_cast<int>(rng.Between(-3, 3));
    // For example, 10 passes give 32 plus a draw between -3 and 3, and then the value is clamped
    // to 20 to 40.
    plan.ReadQv = std::max(20, std::min(40, qv));
    return plan;
}

std::string MoleculeSimulator::SenseCore(const MoleculePlan& plan) const
{
    std::string core = truth_.Transcripts()[plan.Transcript].Sequence;
    core.append(static_cast<size_t>(plan.PolyALength), 'A');
    if (plan.Concatemer) {
        // Two inserts ligated through a primer pair before the outer primers
        // were attached: the inner primers stay in the trimmed read.
        core += ReverseComplement(primers_.ThreePrime(plan.Sample).Sequence);
        core += primers_.FivePrime().Sequence;
        core += truth_.Transcripts()[plan.SecondTranscript].Sequence;
        core.append(static_cast<size_t>(plan.SecondPolyALength), 'A');
    }
    return core;
}

std::string MoleculeSimulator::ConsensusTemplate(const MoleculePlan& plan) const
{
    const std::string core = SenseCore(plan);
    // A poly(T) read reports the reverse complement of the sense insert, so its poly(A) tail shows
    // as poly(T) at the start.
    return plan.PolyT ? ReverseComplement(core) : core;
}

std::string MoleculeSimulator::MoleculeTemplate(const MoleculePlan& plan) const
{
    // The molecule template is the 5' primer, then the sense insert(s) and tail, then the reverse
    // complement of the sample's 3' primer.
    return primers_.FivePrime().Sequence + SenseCore(plan) +
           ReverseComplement(primers_.ThreePrime(plan.Sample).Sequence);
}

CcsRead MoleculeSimulator::Consensus(const MoleculePlan& plan) const
{
    Random rng = Random::ForStream(settings_.Seed, StreamOf(plan.Index, CCS_STREAM));
    ConsensusRead noisy = ApplyConsensusErrors(rng, ConsensusTemplate(plan), plan.ReadQv);

    CcsRead read;
    read.Name = settings_.Movie + "/" + std::to_string(plan.HoleNumber) + "/ccs";
    read.HoleNumber = plan.HoleNumber;
    read.Bases = std::move(noisy.Bases);
    read.Qualities = std::move(noisy.Qualities);
    read.FivePrimeLength = static_cast<int32_t>(primers_.FivePrime().Sequence.size());
    read.ThreePrimeLength = static_cast<int32_t>(primers_.ThreePrime(plan.Sample).Sequence.size());
    read.BarcodeForward = 0;
    // Reverse barcode numbers are 1-based: sample 0 is barcode 1, and the forward barcode is
    // always 0.
    read.BarcodeReverse = static_cast<uint16_t>(1 + plan.Sample);
    read.BarcodeQuality = static_cast<uint8_t>(rng.Between(60, 100));
    read.NumPasses = plan.FullPasses;
    read.ReadAccuracy = static_cast<float>(1.0 - ErrorProbability(plan.ReadQv));
    return read;
}

std::vector<Subread> MoleculeSimulator::Subreads(const MoleculePlan& plan) const
{
    Random rng = Random::ForStream(settings_.Seed, StreamOf(plan.Index, SUBREAD_STREAM));
    // The chemistry's simulator draws from an engine of its own, seeded from
    // this molecule's stream; the pass layout keeps drawing from the stream.
    std::minstd_rand0 engine{
        static_cast<std::minstd_rand0::result_type>(1 + rng.Below(std::minstd_rand0::modulus - 1))};
    const std::string strands[2] = {MoleculeTemplate(plan), ReverseComplement(MoleculeTemplate(plan))};
    const size_t length = strands[0].size();
    auto adapter = [&rng]() { return static_cast<int32_t>(rng.Between(43, 47)); };

    struct Pass
    {
        size_t Begin;
        size_t End;
        uint8_t Flags;
    };
    std::vector<Pass> passes;
    // A leading partial pass covers the end of the strand, starting at length × (1 − fraction),
    // and has an adapter only after it.
    if (plan.LeadingPartial)
        passes.push_back({static_cast<size_t>(static_cast<double>(length) * (1.0 - plan.LeadingFraction)),
                          length, ADAPTER_AFTER});
    for (int i = 0; i < plan.FullPasses; ++i)
        passes.push_back({0, length, ADAPTER_BEFORE | ADAPTER_AFTER});
    if (plan.TrailingPartial)
        passes.push_back({0, static_cast<size_t>(static_cast<double>(length) * plan.TrailingFraction),
                          ADAPTER_BEFORE});

    std::vector<Subread> result;
    // Without a leading partial pass the read starts with an adapter, so the first subread begins
    // after it.
    int32_t position = plan.LeadingPartial ? 0 : adapter();
    int strand = plan.FirstPassReverse ? 1 : 0;
    for (const Pass& pass : passes) {
        RawRead raw =
            subreadModel_.Simulate(engine, strands[strand].substr(pass.Begin, pass.End - pass.Begin));
        const int32_t start = position;
        const int32_t end = start + static_cast<int32_t>(raw.Bases.size());
        // The position and the strand advance even for subreads dropped below, so later subreads
        // keep their coordinates on the polymerase read and their alternating strands.
        position = end + adapter();
        const bool reverse = strand == 1;
        strand = 1 - strand;
        if (raw.Bases.size() < kMinSubreadLength) continue;

        Subread sub;
        // Each name is built as movie/hole/start_end from the query coordinates on the polymerase
        // read.
        sub.Name = settings_.Movie + "/" + std::to_string(plan.HoleNumber) + "/" + std::to_string(start) +
                   "_" + std::to_string(end);
        sub.HoleNumber = plan.HoleNumber;
        sub.QueryStart = start;
        sub.QueryEnd = end;
        sub.Bases = std::move(raw.Bases);
        sub.Ipd = std::move(raw.Ipd);
        sub.PulseWidth = std::move(raw.PulseWidth);
        sub.ContextFlags = static_cast<uint8_t>(pass.Flags | (reverse ? REVERSE_PASS : FORWARD_PASS));
        sub.ReverseStrand = reverse;
        sub.Snr = std::move(raw.Snr);
        sub.ReadAccuracy = raw.Accuracy;
        result.push_back(std::move(sub));
    }
    return result;
}

}  // namespace SimData
}  // namespace Zorvik
