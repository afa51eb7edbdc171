// The unpolished transcripts of a cluster run (FASTA, BAM, TranscriptSet)
// and its membership file.

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BamWriterPostIndex.h"
#include "MM2Helper.h"
#include "OutputSet.h"
#include "TranscriptSetOutput.h"
#include "dataset/DataSet.h"
#include "dataset/DataSetType.h"
#include "header/ReadGroupEntry.h"
#include "header/ReadGroupId.h"
#include "header/SequenceEntry.h"
#include "record/Tag.h"
#include "sierra/ClusterTasks.h"

namespace Zorvik {

namespace {

// Holds the names of the reads mapped onto one representative, in read order, together with how
// many of them carry each barcode pair.
struct ClusterEntry
{
    std::vector<std::string> Members;
    // An ordered map, so the barcode text below always lists pairs in the same order.
    std::map<std::pair<int16_t, int16_t>, int> BarcodeCounts;
};

// Describes one transcript BAM file and the record count and summed sequence length that its
// TranscriptSet reports.
struct BamOutput
{
    std::string Filename;
    int64_t NumRecords = 0;
    int64_t TotalLength = 0;
};

// Writes one "first,second,count" per barcode pair, joined by ';'. For example, pair (0,1) seen 3
// times and (2,2) seen once give "0,1;3"-style entries "0,1,3;2,2,1"; an empty map gives empty
// text.
std::string BarcodeText(const std::map<std::pair<int16_t, int16_t>, int>& counts)
{
    std::string text;
    for (const auto& entry : counts) {
        if (!text.empty()) text += ';';
        text += std::to_string(entry.first.first) + ',' + std::to_string(entry.first.second) + ',' +
                std::to_string(entry.second);
    }
    return text;
}

std::string JoinNames(const std::vector<std::string>& names)
{
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += ',';
        text += names[i];
    }
    return text;
}

// Builds one read group, with its id computed from "transcript" and "TRANSCRIPT". Both WriteOutput
// and WriteMappedOutput use it, so their files share a read group.
BAM::ReadGroupEntry TranscriptReadGroup()
{
    BAM::ReadGroupEntry readGroup{BAM::ComputeReadGroupId("transcript", "TRANSCRIPT")};
    readGroup.ReadType("TRANSCRIPT");
    readGroup.MovieName("transcript");
    return readGroup;
}

// The record carries the representative's current Sequence with empty qualities. Tag ib holds the
// barcode counts, im the member names and is the member count. Hole number and name both come from
// number, so number 7 gives "transcript/7".
BAM::BamRecord TranscriptRecord(const BAM::BamHeader& header, const BAM::ReadGroupEntry& readGroup,
                                const Read& representative, const ClusterEntry& cluster, int number)
{
    BAM::BamRecord record{header};
    record.Impl().SetSequenceAndQualities(representative.Sequence, std::string{});
    record.Impl().AddTag("ib", BAM::Tag{BarcodeText(cluster.BarcodeCounts)});
    record.Impl().AddTag("im", BAM::Tag{JoinNames(cluster.Members)});
    record.Impl().AddTag("is", BAM::Tag{static_cast<uint32_t>(cluster.Members.size())});
    record.HoleNumber(number);
    record.ReadGroup(readGroup);
    record.Impl().Name("transcript/" + std::to_string(number));
    return record;
}

// The TranscriptSet XML written beside a transcript BAM file.
std::string TranscriptSetNameOf(const std::string& bamName)
{
    // Drops the last four characters, taken to be ".bam", so "out.0.bam" becomes
    // "out.0.transcriptset.xml".
    return bamName.substr(0, bamName.size() - 4) + ".transcriptset.xml";
}

void WriteTranscriptSet(const BamOutput& output, const std::string& name, const std::string& tags,
                        Utility::OutputSet& outputs)
{
    const std::string bamName = output.Filename;
    const std::string xmlName = TranscriptSetNameOf(bamName);

    const BAM::DataSet dataset = Utility::TranscriptSetFor(bamName, xmlName, name, tags,
                                                           output.NumRecords, output.TotalLength);
    // The XML is another text output in the same OutputSet, so it is committed together with the
    // BAM files.
    dataset.SaveToStream(outputs.AddText(xmlName));
}

// A text output that the run may have taken up front.
std::ostream& TextOutput(Utility::OutputSet& outputs, const std::string& filename)
{
    // Reusing a registered name keeps writing into the stream an earlier step opened instead of
    // adding the file a second time.
    return outputs.Contains(filename) ? outputs.Text(filename) : outputs.AddText(filename);
}

}  // namespace

// Nothing is committed until the full write returns; a FatalExit inside ends the process before
// Commit.
void SierraWorkflowHelper::WriteOutput(const ReadList& reads, const BAM::BamHeader& header,
                                       const std::string& prefix, const std::string& inputFile,
                                       bool isXml, int splitFiles) const
{
    Utility::OutputSet outputs;
    WriteOutput(reads, header, prefix, inputFile, isXml, splitFiles, outputs);
    outputs.Commit();
}

// Writes a FASTA entry and a BAM record for each read with at least two mappings onto it,
// optionally split over several BAM files, and then one TranscriptSet per BAM file.
void SierraWorkflowHelper::WriteOutput(const ReadList& reads, const BAM::BamHeader& header,
                                       const std::string& prefix, const std::string& inputFile,
                                       bool isXml, int splitFiles,
                                       Utility::OutputSet& outputs) const
{
    // TargetId indexes reads and is matched against read.Id, so every Id must equal the read's
    // position, as SortReads sets it.
    std::map<int32_t, int> mappingCounts;
    for (const auto& read : reads)
        for (const auto& mapping : read->Mapped)
            ++mappingCounts[mapping.TargetId];
    const auto countOf = [&](const Read& read) {
        const auto found = mappingCounts.find(read.Id);
        return found == mappingCounts.end() ? 0 : found->second;
    };

    internal::VerboseLabel(Verbose, "Write output");

    // A read mapped onto several representatives is listed as a member of each one.
    std::map<std::string, ClusterEntry> clusters;
    for (const auto& read : reads) {
        for (const auto& mapping : read->Mapped) {
            ClusterEntry& entry = clusters[reads[mapping.TargetId]->Name];
            entry.Members.push_back(read->Name);
            ++entry.BarcodeCounts[read->Barcodes];
        }
    }

    std::ostream& fasta = TextOutput(outputs, prefix + ".fasta");
    BAM::BamHeader outputHeader = header.Clone();
    const BAM::ReadGroupEntry readGroup = TranscriptReadGroup();
    outputHeader.SetReadGroupList({readGroup});

    int numTranscripts = 0;
    for (const auto& read : reads)
        if (countOf(*read) >= 2) ++numTranscripts;
    // For example, 25 transcripts with splitFiles 4 give ceil(6.25) = 7 per file, so the files
    // hold 7, 7, 7 and 4. perFile is 0 only when there is no transcript, and then the modulo below
    // is never reached.
    const int perFile =
        splitFiles > 0
            ? static_cast<int>(std::ceil(static_cast<double>(numTranscripts) / splitFiles))
            : 0;

    std::vector<BamOutput> bamOutputs;
    std::unique_ptr<BamWriterPostIndex> writer;
    // The new writer is opened before the previous one is closed, and bamOutputs.back() always
    // describes the file being written.
    const auto startFile = [&](const std::string& filename) {
        // Split files beyond the first are named only here; the XML is
        // added at the end, but a name that cannot be written stops the run
        // now.
        Utility::CheckOutputNamesFit({filename, filename + ".zqi", TranscriptSetNameOf(filename)});
        bamOutputs.push_back(BamOutput{filename});
        auto next = std::make_unique<BamWriterPostIndex>(filename, outputHeader, outputs);
        // Each file is completed and indexed as soon as the next one exists.
        if (writer) writer->Close();
        writer = std::move(next);
    };
    // With no reads at all an empty prefix.bam is still written. With reads but no qualifying
    // transcript, no BAM file is started.
    if (reads.empty()) startFile(prefix + ".bam");

    int number = 0;
    for (const auto& read : reads) {
        const int count = countOf(*read);
        if (count < 2) continue;
        if (splitFiles <= 0) {
            // Without splitting, the single file prefix.bam is started at the first transcript.
            if (number == 0) startFile(prefix + ".bam");
        } else if (number % perFile == 0) {
            // Split files are numbered by how many were started before, giving prefix.0.bam,
            // prefix.1.bam and so on.
            startFile(prefix + "." + std::to_string(bamOutputs.size()) + ".bam");
        }

        // Isoform numbers count across all split files and match the BAM hole numbers and record
        // names.
        fasta << ">isoform_" << number << " full_length_coverage=" << count
              << ";length=" << read->Length << '\n'
              << read->Sequence << '\n';

        const auto cluster = clusters.find(read->Name);
        if (cluster == clusters.end())
            internal::FatalExit("WriteOutput",
                                "Could not find reads mapping to this cluster consensus!");
        writer->Write(TranscriptRecord(outputHeader, readGroup, *read, cluster->second, number));
        bamOutputs.back().NumRecords += 1;
        // The summed lengths feed the TranscriptSet totals of the current file.
        bamOutputs.back().TotalLength += static_cast<int64_t>(read->Sequence.size());
        ++number;
    }

    const Utility::InputLabels labels = Utility::InputLabelsFor(inputFile, isXml, prefix);
    // Adds "unpolished,hidden" to the tags taken from the input.
    const std::string tags = Utility::WithTag(labels.Tags, "unpolished,hidden");
    const std::string baseName = labels.Name;
    for (const auto& output : bamOutputs)
        WriteTranscriptSet(output, baseName + " (unpolished)", tags, outputs);

    // The last file is closed only after every XML is added, while earlier files were closed in
    // startFile.
    if (writer) writer->Close();
}

void SierraWorkflowHelper::WriteMappedOutput(const ReadList& reads, const BAM::BamHeader& header,
                                             const std::string& prefix, bool writeReadsFasta) const
{
    Utility::OutputSet outputs;
    WriteMappedOutput(reads, header, prefix, writeReadsFasta, outputs);
    // Commit runs only after every file has been written.
    outputs.Commit();
}

// Writes the representatives as references to .ref.fasta and the header, members' alignment
// records into prefix.bam, optionally the mapped reads as FASTA, and the representatives' own
// records into .unaligned.ref.bam.
void SierraWorkflowHelper::WriteMappedOutput(const ReadList& reads, const BAM::BamHeader& header,
                                             const std::string& prefix, bool writeReadsFasta,
                                             Utility::OutputSet& outputs) const
{
    internal::VerboseLabel(Verbose, "Write mapped output");

    // The representatives are the references, numbered in read order.
    std::map<int32_t, int32_t> referenceIdOf;
    // emplace ignores repeated targets, so each representative appears once; the placeholder 0 is
    // replaced below.
    for (const auto& read : reads)
        for (const auto& mapping : read->Mapped)
            referenceIdOf.emplace(mapping.TargetId, 0);
    ReadList representatives;
    for (auto& entry : referenceIdOf) {
        // Targets 3, 8 and 12, for example, become references 0, 1 and 2.
        entry.second = static_cast<int32_t>(representatives.size());
        representatives.push_back(reads[entry.first]);
    }

    BAM::BamHeader outputHeader = header.Clone();
    const BAM::ReadGroupEntry readGroup = TranscriptReadGroup();
    outputHeader.SetReadGroupList({readGroup});
    std::ostream& referenceFasta = outputs.AddText(prefix + ".ref.fasta");
    for (const auto& representative : representatives) {
        // The length is that of the current Sequence, which is the consensus if
        // UseConsensusAsSequence ran.
        outputHeader.AddSequenceEntry(BAM::SequenceEntry{
            representative->Name, std::to_string(representative->Sequence.size())});
        referenceFasta << '>' << representative->Name << '\n'
                       << representative->Sequence << '\n';
    }

    const auto inTranscriptReadGroup = [&](const BAM::BamRecord& input) {
        BAM::BamRecord record{input};
        // Setting the output header makes the new reference ids refer to the representatives.
        record.Header(outputHeader);
        record.ReadGroup(readGroup);
        // A new read group renames a record after its type ("transcript/"
        // and the hole number); the read's own name is what tells them apart.
        record.Impl().Name(input.FullName());
        return record;
    };

    BamWriterPostIndex mapped{prefix + ".bam", outputHeader, outputs};
    for (const auto& read : reads) {
        for (const auto& mapping : read->Mapped) {
            // Mappings without an alignment record produce no BAM record.
            if (!mapping.Record) continue;
            BAM::BamRecord record = inTranscriptReadGroup(*mapping.Record);
            // The aligner numbers references by their place in its seed
            // list; here they are the representatives.
            record.Impl().ReferenceId(referenceIdOf.at(mapping.TargetId));
            mapped.Write(record);
        }
    }
    mapped.Close();

    if (writeReadsFasta) {
        std::ostream& fasta = outputs.AddText(prefix + ".fasta");
        for (const auto& read : reads)
            if (!read->Mapped.empty()) fasta << '>' << read->Name << '\n' << read->Sequence << '\n';
    }

    BamWriterPostIndex unaligned{prefix + ".unaligned.ref.bam", outputHeader, outputs};
    for (const auto& representative : representatives)
        if (representative->Record) unaligned.Write(inTranscriptReadGroup(*representative->Record));
    unaligned.Close();
}

void SierraWorkflowHelper::WriteClusterFile(const ReadList& reads, const std::string& filename)
{
    Utility::OutputSet outputs;
    WriteClusterFile(reads, filename, outputs);
    outputs.Commit();
}

// Writes one "read target" line per mapping under the "from to" header, the format
// ApplyClusterFile reads back. A self-mapping gives a line naming the read twice.
void SierraWorkflowHelper::WriteClusterFile(const ReadList& reads, const std::string& filename,
                                            Utility::OutputSet& outputs)
{
    std::ostream& out = TextOutput(outputs, filename);
    out << "from to\n";
    for (const auto& read : reads)
        for (const auto& mapping : read->Mapped)
            out << read->Name << ' ' << reads[mapping.TargetId]->Name << '\n';
}

}  // namespace Zorvik
