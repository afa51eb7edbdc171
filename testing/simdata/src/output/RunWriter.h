#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Simulation.h"

namespace Zorvik {
namespace SimData {

struct OutputOptions
{
    std::string Folder;
    size_t Threads = 4;
};

struct WrittenFile
{
    std::string Name;  // relative to the output folder
    std::string Kind;
    int64_t Records = 0;
};

// Writes one simulated run into a folder:
//   transcripts.fasta      truth: isoforms with their structure in the headers
//   molecules.tsv          truth: molecule -> transcript, tail, kind, passes
//   primers.fasta          the primers of the consensus reads' barcode tags
//   ccs.bam (+ .zqi)       primer-trimmed consensus reads, as refine takes them
//   ccs.consensusreadset.xml
//   subreads.bam (+ .zqi)  raw subreads of the same molecules, as polish takes them
//   subreads.subreadset.xml
//   manifest.json          settings, counts and the list of files
// Reads are streamed to the files molecule by molecule.
class RunWriter
{
public:
    RunWriter(const Simulation& simulation, OutputOptions options);

    RunCounts Write();

    const std::vector<WrittenFile>& Files() const { return files_; }

private:
    std::string PathOf(const std::string& name) const;
    void WriteTruth();
    RunCounts WriteReads(bool withSubreads);
    void WriteManifest(const RunCounts& counts) const;

    const Simulation& simulation_;
    OutputOptions options_;
    std::vector<WrittenFile> files_;
};

}  // namespace SimData
}  // namespace Zorvik
