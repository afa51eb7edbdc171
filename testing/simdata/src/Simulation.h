#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "Molecule.h"
#include "Primers.h"
#include "SimSettings.h"
#include "Transcriptome.h"

namespace Zorvik {
namespace SimData {

// Totals of one run, for the manifest and the log.
struct RunCounts
{
    int64_t Molecules = 0;
    int64_t CcsReads = 0;
    int64_t CcsBases = 0;
    int64_t Subreads = 0;
    int64_t SubreadBases = 0;
    int64_t Concatemers = 0;
    int64_t PolyTReads = 0;
    int64_t TailNone = 0;
    int64_t TailShort = 0;
    int64_t TailLong = 0;
};

// A whole simulated run: the truth is made up front (it is small); molecules
// are made one at a time and handed to the visitor, so memory stays flat
// however many molecules there are.
class Simulation
{
public:
    using Visitor =
        std::function<void(const MoleculePlan&, const CcsRead&, const std::vector<Subread>&)>;

    explicit Simulation(SimSettings settings);
    // The molecule simulator refers to the members, so the object stays put.
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    const SimSettings& Settings() const { return settings_; }
    const Transcriptome& Truth() const { return truth_; }
    const PrimerSet& Primers() const { return primers_; }
    const MoleculeSimulator& Simulator() const { return simulator_; }

    // Simulates every molecule in order. Subreads stop once MaxSubreads have
    // been handed out (the molecule that reaches the cap is cut there).
    RunCounts Run(const Visitor& visit) const;

    // Header and one row of the molecule-to-transcript table.
    static void WriteMoleculeTableHeader(std::ostream& out);
    void WriteMoleculeRow(std::ostream& out, const MoleculePlan& plan, const CcsRead& ccs,
                          size_t numSubreads) const;

private:
    static SimSettings Checked(SimSettings settings);

    SimSettings settings_;
    Transcriptome truth_;
    PrimerSet primers_;
    MoleculeSimulator simulator_;
};

}  // namespace SimData
}  // namespace Zorvik
