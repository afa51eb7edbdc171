/*
 * Writes one simulated run into a folder in a fixed order: truth FASTA files first, then the BAM
 * files and molecule table streamed molecule by molecule, then .zqi indices, dataset XML files and
 * finally manifest.json. Each writing step appends a WrittenFile to files_. The manifest lists
 * those entries in that order, with sizes read back from disk, so it must come last. Deleting the
 * old manifest at the start means a folder holds a manifest only after a run has finished. When
 * MaxSubreads is 0 no subread files are made, and any left by an earlier run are deleted.
 */
#include "RunWriter.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "BamOutputs.h"
#include "DataSetOutputs.h"
#include "io/BamFile.h"
#include "io/BamWriter.h"

namespace Zorvik {
namespace SimData {
namespace {

std::ofstream OpenText(const std::string& path)
{
    // Binary mode keeps newlines untranslated, so text files have the same bytes on every
    // platform. trunc drops older contents in a reused folder.
    std::ofstream out{path, std::ios::out | std::ios::trunc | std::ios::binary};
    if (!out) throw std::runtime_error{"could not open for writing: " + path};
    return out;
}

void CloseText(std::ofstream& out, const std::string& path)
{
    out.close();
    // Checks the stream state after close, so a write error that only shows when buffers are
    // flushed still throws.
    if (!out) throw std::runtime_error{"could not write: " + path};
}

}  // namespace

// Keeps a reference to the simulation, which must outlive this writer.
RunWriter::RunWriter(const Simulation& simulation, OutputOptions options)
    : simulation_{simulation}, options_{std::move(options)}
{
    if (options_.Folder.empty()) throw std::invalid_argument{"no output folder given"};
}

std::string RunWriter::PathOf(const std::string& name) const
{
    return (std::filesystem::path{options_.Folder} / name).string();
}

RunCounts RunWriter::Write()
{
    std::filesystem::create_directories(options_.Folder);
    // The manifest is written last, so it is there only for a complete run.
    std::filesystem::remove(PathOf("manifest.json"));
    // Cleared so that calling Write twice does not list files twice in the manifest.
    files_.clear();
    WriteTruth();
    const bool withSubreads = simulation_.Settings().MaxSubreads != 0;
    if (!withSubreads) {
        // A folder reused from a run with subreads must not keep files that
        // the new manifest does not list.
        for (const char* stale : {"subreads.bam", "subreads.bam.zqi", "subreads.subreadset.xml"})
            std::filesystem::remove(PathOf(stale));
    }
    const RunCounts counts = WriteReads(withSubreads);

    for (const char* bam : {"ccs.bam", "subreads.bam"}) {
        if (!withSubreads && std::string{bam} == "subreads.bam") continue;
        // Built only after WriteReads has closed the writers, because the index is made from the
        // finished BAM file.
        BAM::BamFile{PathOf(bam)}.BuildZqiFile();
        files_.push_back({std::string{bam} + ".zqi", "zqi_index", 0});
    }

    const SimSettings& s = simulation_.Settings();
    // Counts come from the same run that wrote the BAM. The seed makes the XML ids and stamps
    // reproducible.
    WriteDataSetXml({"ConsensusReadSet", "Zorvik.ConsensusReadFile.ConsensusReadBamFile", "ccs.bam",
                     "simulated consensus reads of " + s.Movie, counts.CcsReads, counts.CcsBases},
                    PathOf("ccs.consensusreadset.xml"), s.Seed);
    files_.push_back({"ccs.consensusreadset.xml", "consensusreadset_xml", 0});
    if (withSubreads) {
        WriteDataSetXml({"SubreadSet", "Zorvik.SubreadFile.SubreadBamFile", "subreads.bam",
                         "simulated subreads of " + s.Movie, counts.Subreads, counts.SubreadBases},
                        PathOf("subreads.subreadset.xml"), s.Seed);
        files_.push_back({"subreads.subreadset.xml", "subreadset_xml", 0});
    }
    WriteManifest(counts);
    return counts;
}

void RunWriter::WriteTruth()
{
    const std::string transcripts = PathOf("transcripts.fasta");
    std::ofstream out = OpenText(transcripts);
    simulation_.Truth().WriteFasta(out);
    CloseText(out, transcripts);
    files_.push_back({"transcripts.fasta", "truth_transcripts_fasta",
                      static_cast<int64_t>(simulation_.Truth().Transcripts().size())});

    const std::string primers = PathOf("primers.fasta");
    std::ofstream primerOut = OpenText(primers);
    simulation_.Primers().WriteFasta(primerOut);
    CloseText(primerOut, primers);
    files_.push_back({"primers.fasta", "primers_fasta", static_cast<int64_t>(simulation_.Primers().All().size())});
}

RunCounts RunWriter::WriteReads(bool withSubreads)
{
    const SimSettings& s = simulation_.Settings();
    // The same command line goes into both BAM program lines and the manifest.
    const std::string commandLine = CanonicalCommandLine(s);
    // Ids come from the same read-group functions the headers use, so each record's RG tag matches
    // its header entry.
    const std::string ccsRg = CcsReadGroup(s).Id();
    const std::string subreadRg = SubreadReadGroup(s).Id();

    const std::string tablePath = PathOf("molecules.tsv");
    std::ofstream table = OpenText(tablePath);
    Simulation::WriteMoleculeTableHeader(table);

    BAM::BamWriter ccsWriter{PathOf("ccs.bam"), CcsHeader(s, commandLine), s.CompressionLevel,
                             options_.Threads};
    std::unique_ptr<BAM::BamWriter> subreadWriter;
    if (withSubreads)
        subreadWriter = std::make_unique<BAM::BamWriter>(PathOf("subreads.bam"), SubreadHeader(s, commandLine),
                                                         s.CompressionLevel, options_.Threads);

    const RunCounts counts = simulation_.Run(
        [&](const MoleculePlan& plan, const CcsRead& ccs, const std::vector<Subread>& subreads) {
            ccsWriter.Write(CcsRecord(ccs, ccsRg));
            // When withSubreads is false, subreadWriter is null, so this loop relies on the vector
            // being empty whenever MaxSubreads is 0.
            for (const Subread& sub : subreads)
                subreadWriter->Write(SubreadRecord(sub, subreadRg));
            simulation_.WriteMoleculeRow(table, plan, ccs, subreads.size());
        });

    // Closing here finishes the BAM files before the index and XML steps read them.
    ccsWriter.Close();
    if (subreadWriter) subreadWriter->Close();
    CloseText(table, tablePath);

    files_.push_back({"molecules.tsv", "truth_molecules_tsv", counts.Molecules});
    files_.push_back({"ccs.bam", "ccs_bam", counts.CcsReads});
    if (withSubreads) files_.push_back({"subreads.bam", "subreads_bam", counts.Subreads});
    return counts;
}

void RunWriter::WriteManifest(const RunCounts& counts) const
{
    const SimSettings& s = simulation_.Settings();
    // ordered_json keeps keys in the order set here instead of sorting them.
    nlohmann::ordered_json manifest;
    manifest["generator"] = "tavrin3-simdata";
    manifest["version"] = GeneratorVersion();
    manifest["command"] = CanonicalCommandLine(s);
    manifest["settings"] = {
        {"seed", s.Seed},
        {"genes", s.Genes},
        {"isoforms_per_gene", s.IsoformsPerGene},
        {"molecules", s.Molecules},
        {"samples", s.Samples},
        {"max_subreads", s.MaxSubreads},
        {"movie", s.Movie},
        {"concatemer_fraction", s.ConcatemerFraction},
        {"polyt_fraction", s.PolyTFraction},
        {"min_full_passes", s.MinFullPasses},
        {"max_full_passes", s.MaxFullPasses},
        {"compression_level", s.CompressionLevel},
    };
    manifest["chemistry"] = {
        {"binding_kit", Instrument::BindingKit()},
        {"sequencing_kit", Instrument::SequencingKit()},
        {"basecaller_version", Instrument::BasecallerVersion()},
        {"name", Instrument::Chemistry()},
        {"subread_model", SubreadModelName()},
    };
    manifest["counts"] = {
        {"transcripts", simulation_.Truth().Transcripts().size()},
        {"molecules", counts.Molecules},
        {"ccs_reads", counts.CcsReads},
        {"ccs_bases", counts.CcsBases},
        {"subreads", counts.Subreads},
        {"subread_bases", counts.SubreadBases},
        {"concatemers", counts.Concatemers},
        {"polyt_head_reads", counts.PolyTReads},
        {"polya_none", counts.TailNone},
        {"polya_short", counts.TailShort},
        {"polya_long", counts.TailLong},
    };
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const WrittenFile& f : files_) {
        nlohmann::ordered_json entry = {{"name", f.Name}, {"kind", f.Kind},
                                        {"bytes", std::filesystem::file_size(PathOf(f.Name))}};
        // BAM entries always get a records count, even zero. Other files get one only when it is
        // positive, so the index and XML entries carry none.
        if (f.Records > 0 || f.Kind.find("bam") != std::string::npos) entry["records"] = f.Records;
        files.push_back(entry);
    }
    manifest["files"] = files;

    const std::string path = PathOf("manifest.json");
    std::ofstream out = OpenText(path);
    // Two-space indentation and a final newline.
    out << manifest.dump(2) << '\n';
    CloseText(out, path);
}

}  // namespace SimData
}  // namespace Zorvik
