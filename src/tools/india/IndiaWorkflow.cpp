/*
 * Runs refine from start to finish. It checks the positional arguments, reads the primers, and
 * builds concatemer prefixes from them together with their reverse complements. It then streams
 * every input record through IndiaWorkflowHelper::Process, sending kept FLNC records to a BAM
 * writer and one CSV row per kept record to the report. Once the loop ends, it writes the summary
 * JSON and the ConsensusReadSet XML. All outputs are registered with one OutputSet before any
 * record is read and appear only at Commit, after the writer is closed. Argument errors end the
 * process through std::exit, while write failures throw.
 */
#include "india/IndiaWorkflow.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <utility>

#include "BamWriterPostIndex.h"
#include "DataSetQuery.h"
#include "InputRecordCheck.h"
#include "MM2Helper.h"
#include "OutputPrefix.h"
#include "OutputSet.h"
#include "RunStatistics.h"
#include "ToolLogger.h"
#include "dataset/DataSet.h"
#include "dataset/DataSetMetadata.h"
#include "dataset/ExternalResource.h"
#include "dataset/Timestamp.h"
#include "india/IndiaSettings.h"
#include "india/IndiaWorkflowHelper.h"
#include "io/FileUtils.h"
#include "logging/Logging.h"
#include "record/BamRecord.h"
#include "record/Tag.h"
#include "utility/BoundedText.h"
#include "utility/Stopwatch.h"

namespace Zorvik {
namespace India {

namespace {

// Primers sharing at least this many leading bases collapse into one
// concatemer prefix.
constexpr size_t MinSharedPrefixLength = 25;

// std::exit does not unwind the stack, so automatic objects in the caller are not destroyed; only
// static-duration objects are.
[[noreturn]] void UsageError(const std::string& message)
{
    std::cerr << message << std::endl;
    std::exit(EXIT_FAILURE);
}

// Logs at FATAL under the given function name and ends the process; the
// logger writes its queue when it is destroyed at exit.
[[noreturn]] void Fatal(const char* function, const std::string& text)
{
    // __LINE__ here is always this line in Fatal, never the caller's; only the function name comes
    // from the caller.
    Logging::LogMessage(__FILE__, function, __LINE__, Logging::LogLevel::FATAL,
                        Logging::Logger::Current())
        << text;
    std::exit(EXIT_FAILURE);
}

// Only warns; the run goes on and later replaces the file.
void WarnWhenExisting(const std::string& file)
{
    if (BAM::PathExists(file))
        Logging::LogMessage(__FILE__, "ParsePositionalArgs", __LINE__, Logging::LogLevel::WARN,
                            Logging::Logger::Current())
            << "Overwriting existing output file: " << Utility::QuotedPath(file);
}

// The two primer lengths that the primer-removal step leaves in "bx".
std::pair<int32_t, int32_t> PrimerLengths(const BAM::BamRecord& record)
{
    const auto& impl = record.Impl();
    if (!impl.HasTag("bx"))
        Fatal("Runner", "Input data is missing tag bx for record " +
                            Utility::BoundedText(record.FullName()) +
                            "! Please use rivak version >= 1.8.0 for primer removal.");
    const BAM::Tag tag = impl.TagValue("bx");
    if (tag.Type() != BAM::TagType::INT32_ARRAY)
        Fatal("Runner", "Input data has wrong tag type bx for record " +
                            Utility::BoundedText(record.FullName()));
    // The type check above guarantees that the tag holds an int32 vector, so this get matches the
    // stored type.
    const auto& values = boost::get<std::vector<int32_t>>(tag.Data());
    if (values.size() != 2)
        Fatal("Runner", "Input data has wrong tag size bx for record " +
                            Utility::BoundedText(record.FullName()) + "! Expected 2, observed " +
                            std::to_string(values.size()));
    // The first value fills the report's fivelen column and the second its threelen column.
    return {values[0], values[1]};
}

// The summary JSON and the report CSV an output argument after the third
// names; the last of each kind counts.
void NamedReports(const std::vector<std::string>& args, std::string& summaryJson,
                  std::string& reportCsv)
{
    // Index 3 is the first argument after reads, primers and output; other endings are skipped.
    // For {r.bam, p.fasta, o.bam, a.json, b.json}, summaryJson ends as b.json.
    for (size_t i = 3; i < args.size(); ++i) {
        if (Utility::EndsWith(args[i], ".json"))
            summaryJson = args[i];
        else if (Utility::EndsWith(args[i], ".csv"))
            reportCsv = args[i];
    }
}

// The files a run writes from `prefix`; a report not named among the
// arguments gets a name formed from the prefix.
struct OutputFiles
{
    // With prefix "out/flnc" and no named reports, this gives out/flnc.bam,
    // out/flnc.filter_summary.json and out/flnc.report.csv; a named report keeps its given name.
    OutputFiles(const std::string& prefix, std::string json, std::string csv)
        : Bam{prefix + ".bam"},
          SummaryJson{json.empty() ? prefix + ".filter_summary.json" : std::move(json)},
          ReportCsv{csv.empty() ? prefix + ".report.csv" : std::move(csv)}
    {}

    std::vector<std::string> All() const
    {
        // The same five names serve the length check and PrepareTargets, so a new output file must
        // be added here for both.
        return {ReportCsv, SummaryJson, ConsensusReadSetName(Bam), Bam, Bam + ".zqi"};
    }

    std::string Bam;
    std::string SummaryJson;
    std::string ReportCsv;
};

// An output name too long for its folder is refused before any input is
// read. Arguments that name no outputs are left to ParsePositionalArgs.
void CheckOutputNames(const std::vector<std::string>& args)
{
    std::string prefix;
    // Returns quietly on too few arguments or no prefix; ParsePositionalArgs then reports the
    // argument count.
    if (args.size() < 3 || !Utility::FindOutputPrefix(args[2], prefix)) return;
    std::string summaryJson;
    std::string reportCsv;
    NamedReports(args, summaryJson, reportCsv);
    Utility::CheckOutputNamesFit(OutputFiles{prefix, summaryJson, reportCsv}.All());
}

}  // namespace

// Diagonal pairs (i, i) get no entry, and fewer than two primers give an empty map. For primers A,
// B and C there are six keys, and both (0, 2) and (2, 0) map to "A--C".
std::map<std::pair<int, int>, std::string> PrimerPairNames(const std::vector<Primer>& primers)
{
    std::map<std::pair<int, int>, std::string> names;
    const int numPrimers = static_cast<int>(primers.size());
    for (int i = 0; i < numPrimers; ++i) {
        for (int j = i + 1; j < numPrimers; ++j) {
            const std::string name = primers[i].Name + "--" + primers[j].Name;
            names[{i, j}] = name;
            names[{j, i}] = name;
        }
    }
    return names;
}

std::string ConsensusReadSetName(const std::string& bamFile)
{
    // Drops the last four characters, whatever they are, so "x.bam" becomes
    // "x.consensusreadset.xml"; a name shorter than four characters is kept whole.
    return (bamFile.size() < 4 ? bamFile : bamFile.substr(0, bamFile.size() - 4)) +
           ".consensusreadset.xml";
}

void WriteConsensusReadSet(const std::string& bamFile, const int numRecords,
                           const int64_t totalLength, std::ostream& out)
{
    const std::string xmlFile = ConsensusReadSetName(bamFile);

    BAM::DataSet dataset{BAM::DataSetType::CONSENSUS_READ_SET};
    dataset.Attribute("Tags", "hidden");

    // Resource paths are stored relative to the XML, so the dataset still
    // finds its files when the output folder is moved or named relatively.
    BAM::ExternalResource resource{"Zorvik.ConsensusReadFile.ConsensusReadBamFile",
                                   BAM::DataSet::ResourcePathForXml(bamFile, xmlFile)};
    // The index is expected beside the BAM as its name plus ".zqi", which also appears in
    // OutputFiles::All.
    resource.FileIndices().Add(BAM::FileIndex{
        "Zorvik.Index.ZorvikIndex", BAM::DataSet::ResourcePathForXml(bamFile + ".zqi", xmlFile)});
    dataset.ExternalResources().Add(resource);

    const std::string name = BAM::BaseName(bamFile);
    dataset.Attribute("Name", name);
    // The timestamp is taken at write time, so two runs with the same output name get different
    // TimeStampedName values.
    dataset.Attribute("TimeStampedName", name + "-" + BAM::internal::CurrentDataSetTimestamp());
    // The record count and total length are stored as decimal text.
    dataset.Metadata(BAM::DataSetMetadata{std::to_string(numRecords), std::to_string(totalLength)});
    dataset.SaveToStream(out);
}

void WriteConsensusReadSet(const std::string& bamFile, const int numRecords,
                           const int64_t totalLength)
{
    const std::string xmlFile = ConsensusReadSetName(bamFile);
    std::ofstream out{xmlFile, std::ios::trunc};
    WriteConsensusReadSet(bamFile, numRecords, totalLength, out);
    // Closing first flushes the stream, so the check below also catches a failed final write.
    out.close();
    if (!out)
        throw std::runtime_error{"could not write dataset XML " + Utility::QuotedPath(xmlFile)};
}

void IndiaWorkflow::ParsePositionalArgs(const std::vector<std::string>& args, InputFile& input,
                                        std::string& output, std::string& summaryJson,
                                        std::vector<Primer>& primers, std::string& reportCsv)
{
    // No arguments and one or two arguments get different messages; both exit with status 1.
    if (args.empty()) UsageError("ERROR: Please provide input files, see --help");
    if (args.size() < 3)
        UsageError("ERROR: Please provide the input BAM file, primers, and the output BAM file");

    const std::string& reads = args[0];
    if (!BAM::PathExists(reads))
        Fatal("ParsePositionalArgs",
              "Input data file does not exist: " + Utility::QuotedPath(reads));
    const BAM::DataSetType readsType = Utility::InputDataSetType(reads);
    if (!Utility::IsReadInput(readsType))
        Fatal("ParsePositionalArgs", "Unsupported input data file " + Utility::QuotedPath(reads) +
                                         " of type " + BAM::DataSet::TypeName(readsType));
    input.Name = reads;
    input.Type = readsType;

    const std::string& primerFile = args[1];
    // The ending is checked before existence, so a missing file with a wrong ending is reported as
    // a wrong type.
    if (!Utility::EndsWith(primerFile, "barcodeset.xml") &&
        !Utility::EndsWith(primerFile, ".fasta") && !Utility::EndsWith(primerFile, ".fa"))
        Fatal("ParsePositionalArgs",
              "Input barcode file has wrong file type: " + Utility::QuotedPath(primerFile));
    if (!BAM::PathExists(primerFile))
        Fatal("ParsePositionalArgs",
              "Input barcode file does not exist: " + Utility::QuotedPath(primerFile));
    const BAM::DataSetType primerType = Utility::InputDataSetType(primerFile);
    // A set of any other type ends the run through UsageError, with no log line.
    if (primerType != BAM::DataSetType::BARCODE_SET &&
        primerType != BAM::DataSetType::REFERENCE_SET)
        UsageError("ERROR: Unsupported barcode input file " + Utility::QuotedPath(primerFile) +
                   "\n       of type " + BAM::DataSet::TypeName(primerType));

    Logging::LogMessage(__FILE__, "ParsePositionalArgs", __LINE__, Logging::LogLevel::INFO,
                        Logging::Logger::Current())
        << "Input Barcode file: " << Utility::QuotedPath(primerFile);
    primers = ParsePrimers(primerFile);

    output = args[2];
    WarnWhenExisting(output);
    for (size_t i = 3; i < args.size(); ++i)
        if (Utility::EndsWith(args[i], ".json") || Utility::EndsWith(args[i], ".csv"))
            WarnWhenExisting(args[i]);
    // Report names are assigned only when given, so callers must pass empty strings to learn which
    // were left out.
    NamedReports(args, summaryJson, reportCsv);
}

int IndiaWorkflow::Runner(const Zorvik::CLI::Results& options)
{
    const Utility::Stopwatch totalTimer;
    // The logger is set up first, so Fatal messages from the steps below have somewhere to go.
    Utility::SetupToolLogger(options, std::cerr);

    const IndiaSettings settings{options};
    // Runs before ParsePositionalArgs, so an overlong output name is refused before the primer
    // file is read.
    CheckOutputNames(settings.InputFiles);

    InputFile input;
    std::string output;
    std::string summaryJson;
    std::string reportCsv;
    std::vector<Primer> primers;
    ParsePositionalArgs(settings.InputFiles, input, output, summaryJson, primers, reportCsv);

    const auto primerPairNames = PrimerPairNames(primers);

    std::vector<std::string> prefixes;
    // After the loop, the first half of the list holds the forward prefixes and the second half
    // their reverse complements; for example, three prefixes become six.
    PrimerPrefixes(primers, prefixes, MinSharedPrefixLength);
    const size_t numForward = prefixes.size();
    for (size_t i = 0; i < numForward; ++i)
        prefixes.push_back(ReverseComplement(prefixes[i]));
    ZV_LOG_INFO << "Primer prefixes used to detect concatemers:";
    for (const auto& prefix : prefixes)
        ZV_LOG_INFO << Utility::BoundedText(prefix);

    // Empty report names are replaced here by names derived from the output prefix, and the log
    // lines below show the final names.
    const OutputFiles files{Utility::OutputPrefix(output, nullptr), summaryJson, reportCsv};
    summaryJson = files.SummaryJson;
    reportCsv = files.ReportCsv;
    ZV_LOG_INFO << "Output FLNC bam: " << Utility::QuotedPath(output);
    ZV_LOG_INFO << "Output summary json: " << Utility::QuotedPath(summaryJson);

    // Every output is taken (and checked) before any work, and appears only
    // once all of them are complete.
    const std::string& bamFile = files.Bam;
    std::vector<std::string> inputFiles = Utility::InputFilesOf(input.Name);
    // A barcode set's FASTA file is read as well.
    for (auto& file : Utility::InputFilesOf(settings.InputFiles[1]))
        inputFiles.push_back(std::move(file));
    Utility::OutputSet outputs{inputFiles};
    outputs.KeepFiles(options.GivenTexts());
    // Also removes what a killed run writing these outputs left behind.
    outputs.PrepareTargets(files.All(), "Runner");
    // Report, summary and XML text go to streams owned by the OutputSet, and they reach their
    // files only at Commit.
    std::ostream& report = outputs.AddText(reportCsv);
    std::ostream& summary = outputs.AddText(summaryJson);
    std::ostream& datasetXml = outputs.AddText(ConsensusReadSetName(bamFile));

    const BAM::BamHeader header = ExtractHeader(input.Name, settings.CLI, "india");

    // Records are handled one at a time through Process, with no worker queue.
    const IndiaWorkflowHelper helper{1, settings.Verbose, settings.RequirePolyA};
    FilterOutput counters;

    BamWriterPostIndex writer{bamFile, header, outputs};

    const BAM::DataSet dataset{input.Name};
    auto query = Utility::DataSetQuery(dataset);

    // The seven header columns match the fields of each row written below.
    report << "id,strand,fivelen,threelen,polyAlen,insertlen,primer\n";

    BAM::BamRecord record;
    while (query->GetNext(record)) {
        Utility::CheckInputRecord(record, input.Name, true);
        ProcessResult result = helper.Process(record, prefixes);
        // NumFl counts every record read, including rejected ones.
        ++counters.NumFl;
        // Runs before the FLNC check, so every record, even a rejected one, must carry a valid bx
        // tag or the run ends.
        const auto primerLengths = PrimerLengths(record);
        if (!result.Flnc) continue;

        ++counters.NumFlnc;
        // Any positive tail length counts. When a tail is required, reads without one still count
        // as FLNC but get no row and are not written.
        if (result.PolyALength >= 1) {
            ++counters.NumFlncPolyA;
        } else if (settings.RequirePolyA) {
            continue;
        }

        const auto found = primerPairNames.find(
            {static_cast<int>(record.BarcodeForward()), static_cast<int>(record.BarcodeReverse())});
        // A record whose barcode pair has no entry in the map gets an empty primer column.
        report << record.FullName() << ','
               << (record.AlignedStrand() == BAM::Strand::FORWARD ? "+" : "-") << ','
               << primerLengths.first << ',' << primerLengths.second << ','
               << (settings.RequirePolyA ? result.PolyALength : 0) << ',' << result.InsertLength
               << ',' << (found == primerPairNames.end() ? std::string{} : found->second) << '\n';

        // InsertLength is measured after the tail clip when a tail is required, so these bases
        // match what the BAM holds.
        counters.NumBases += result.InsertLength;
        writer.Write(*result.Flnc);
    }

    // For 10 FL reads, 8 FLNC and 5 with a tail, the XML records 5 when a tail is required and 8
    // otherwise, matching the number of records written.
    const int numRecords = settings.RequirePolyA ? counters.NumFlncPolyA : counters.NumFlnc;
    WriteConsensusReadSet(bamFile, numRecords, counters.NumBases, datasetXml);
    counters.WriteSummaryJson(summary);

    // The writer must be closed before Commit, because Commit is what makes every output appear.
    query.reset();
    writer.Close();
    outputs.Commit();

    ZV_LOG_INFO << "Output reads: " << numRecords;
    ZV_LOG_INFO << "Output bases: " << counters.NumBases;
    Utility::LogRunStatistics(totalTimer, "Runner");
    // Failures end the run earlier, through std::exit or an exception, so reaching this line means
    // success.
    return 0;
}

}  // namespace India
}  // namespace Zorvik
