#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Primers.h"
#include "SimSettings.h"
#include "SubreadModel.h"
#include "Transcriptome.h"

namespace Zorvik {
namespace SimData {

// Local context flags of a subread (tag cx).
enum ContextFlag : uint8_t
{
    ADAPTER_BEFORE = 1,
    ADAPTER_AFTER = 2,
    BARCODE_BEFORE = 4,
    BARCODE_AFTER = 8,
    FORWARD_PASS = 16,
    REVERSE_PASS = 32,
};

enum class TailKind
{
    NONE,
    SHORT,
    LONG
};

const char* TailKindName(TailKind kind);

// What one molecule is, drawn before any base is simulated.
struct MoleculePlan
{
    int64_t Index = 0;
    int32_t HoleNumber = 0;
    size_t Transcript = 0;
    size_t SecondTranscript = 0;  // the second insert of a concatemer
    bool Concatemer = false;
    bool PolyT = false;           // consensus read reported on the antisense strand
    TailKind Tail = TailKind::NONE;
    int PolyALength = 0;
    int SecondPolyALength = 0;
    int Sample = 0;
    int FullPasses = 0;
    bool LeadingPartial = false;
    bool TrailingPartial = false;
    double LeadingFraction = 0.0;
    double TrailingFraction = 0.0;
    bool FirstPassReverse = false;
    int ReadQv = 20;
};

// A primer-trimmed, oriented circular-consensus read.
struct CcsRead
{
    std::string Name;
    int32_t HoleNumber = 0;
    std::string Bases;
    std::vector<uint8_t> Qualities;
    int32_t FivePrimeLength = 0;
    int32_t ThreePrimeLength = 0;
    uint16_t BarcodeForward = 0;
    uint16_t BarcodeReverse = 0;
    uint8_t BarcodeQuality = 0;
    int32_t NumPasses = 0;
    float ReadAccuracy = 0.0f;
};

// One pass of the polymerase over one strand of the circular molecule.
struct Subread
{
    std::string Name;
    int32_t HoleNumber = 0;
    int32_t QueryStart = 0;
    int32_t QueryEnd = 0;
    std::string Bases;
    std::vector<uint16_t> Ipd;
    std::vector<uint16_t> PulseWidth;
    uint8_t ContextFlags = 0;
    bool ReverseStrand = false;
    std::vector<float> Snr;
    float ReadAccuracy = 0.0f;
};

// Turns molecule numbers into reads. Each molecule draws from its own random
// streams (plan, consensus read, subreads), so the consensus reads do not
// change when the subreads are capped, and molecule i is the same whatever
// the number of molecules.
class MoleculeSimulator
{
public:
    MoleculeSimulator(const SimSettings& settings, const Transcriptome& truth, const PrimerSet& primers);

    MoleculePlan Plan(int64_t index, int32_t holeNumber) const;
    CcsRead Consensus(const MoleculePlan& plan) const;
    std::vector<Subread> Subreads(const MoleculePlan& plan) const;

    // The insert as the consensus read shows it, before errors.
    std::string ConsensusTemplate(const MoleculePlan& plan) const;
    // The forward strand of the circular molecule: primers, insert(s), tail.
    std::string MoleculeTemplate(const MoleculePlan& plan) const;

private:
    std::string SenseCore(const MoleculePlan& plan) const;

    const SimSettings& settings_;
    const Transcriptome& truth_;
    const PrimerSet& primers_;
    SubreadModel subreadModel_;
};

}  // namespace SimData
}  // namespace Zorvik
