#include "sierra/SierraWorkflow.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DataSetQuery.h"
#include "InputRecordCheck.h"
#include "MM2Helper.h"
#include "OutputPrefix.h"
#include "OutputSet.h"
#include "RunStatistics.h"
#include "ToolLogger.h"
#include "dataset/DataSet.h"
#include "dataset/DataSetType.h"
#include "io/FileUtils.h"
#include "logging/Logging.h"
#include "record/BamRecord.h"
#include "sierra/ClusterSteps.h"
#include "sierra/ClusterTasks.h"
#include "sierra/SierraSettings.h"
#include "utility/BoundedText.h"
#include "utility/Stopwatch.h"

// Log records of the runner carry the runner's name, whatever helper writes them.
#define SIERRA_LOG(level, function)                                   \
    ::Zorvik::Logging::LogMessage(__FILE__, function, __LINE__,       \
                                  ::Zorvik::Logging::LogLevel::level, \
                                  ::Zorvik::Logging::Logger::Current())

namespace Zorvik {
namespace Sierra {

namespace {

constexpr size_t kReserved = 10000000;

bool IsFolder(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Checks the positional arguments; returns the exit status of a failed
// check, or -1 when the run goes on.
int CheckArguments(const std::vector<std::string>& args)
{
    if (args.empty()) {
        std::cerr << "ERROR: Please provide input files, see --help" << std::endl;
        return 1;
    }
    if (args.size() == 1) {
        std::cerr << "ERROR: Please provide the input BAM file and the output BAM file"
                  << std::endl;
        return 1;
    }
    const std::string& input = args[0];
    if (!BAM::PathExists(input))
        internal::FatalExit("ParsePositionalArgs",
                            "Input data file does not exist: " + Utility::QuotedPath(input));
    {
        const BAM::DataSetType type = Utility::InputDataSetType(input);
        if (!Utility::IsReadInput(type))
            internal::FatalExit("ParsePositionalArgs",
                                "Unsupported input data file " + Utility::QuotedPath(input) +
                                    " of type " + BAM::DataSet::TypeName(type));
    }
    if (BAM::PathExists(args[1]))
        SIERRA_LOG(WARN, "ParsePositionalArgs") << "Overwriting existing output file: "
                                                << Utility::QuotedPath(args[1]);
    // Found out now rather than after the whole clustering.
    if (args.size() == 3 && IsFolder(args[2]))
        internal::FatalExit("ParsePositionalArgs",
                            "Cluster file " + Utility::QuotedPath(args[2]) + " is a folder");
    return -1;
}

std::vector<BAM::BamRecord> ReadRecords(const std::string& input)
{
    std::vector<BAM::BamRecord> records;
    records.reserve(kReserved);
    const auto query = Utility::DataSetQuery(BAM::DataSet{input});
    BAM::BamRecord record;
    while (query->GetNext(record)) {
        Utility::CheckInputRecord(record, input, false);
        records.push_back(record);
    }
    return records;
}

void AlignToSeeds(ReadList& reads, const SierraWorkflowHelper& helper)
{
    const ReadList seeds = SierraWorkflow::CollectSeeds(reads);
    MM2Aligner::AlignAgainstSeed(reads, seeds, BEST_ALIGNMENT, STORE_MAPPED, BOUNDARY_OFF,
                                 KEEP_RECORDS_OFF, STRICT_OFF, FINE_ALIGN,
                                 static_cast<int>(helper.NumThreads), 0, FAILED_IGNORE);
}

// Adds the files of one transcript BAM output to `names`.
void AddTranscriptOutputs(std::vector<std::string>& names, const std::string& stem)
{
    for (const char* suffix : {".bam", ".bam.zqi", ".transcriptset.xml"})
        names.push_back(stem + suffix);
}

// The split file of a transcript BAM output: <prefix>.<number>.bam and so on.
std::string SplitStem(const std::string& prefix, size_t number)
{
    return prefix + "." + std::to_string(number);
}

// The outputs a run writes whatever its input; split outputs are named
// only once the reads are counted.
std::vector<std::string> FixedOutputNames(const std::string& prefix, const SierraSettings& settings)
{
    std::vector<std::string> names{prefix + ".cluster"};
    if (!settings.NoConsensus) {
        names.push_back(prefix + ".fasta");
        if (settings.SplitFiles <= 0) AddTranscriptOutputs(names, prefix);
    }
    return names;
}

// An output name too long for its folder is refused before any input is
// read: the fixed outputs and the first split file. Arguments that name no
// outputs are left to the argument checks.
void CheckOutputNames(const SierraSettings& settings)
{
    std::string prefix;
    const std::vector<std::string>& args = settings.InputFiles;
    if (args.size() < 2 || !Utility::FindOutputPrefix(args[1], prefix)) return;
    std::vector<std::string> names = FixedOutputNames(prefix, settings);
    if (!settings.NoConsensus && settings.SplitFiles > 0)
        AddTranscriptOutputs(names, SplitStem(prefix, 0));
    Utility::CheckOutputNamesFit(names);
}

}  // namespace

ReadList SierraWorkflow::CollectSeeds(const ReadList& reads)
{
    std::vector<int> counts(reads.size(), 0);
    for (const auto& read : reads)
        for (const auto& mapping : read->Mapped)
            ++counts[mapping.TargetId];
    size_t numSeeds = 0;
    for (const int count : counts)
        if (count > 0) ++numSeeds;
    ReadList seeds;
    seeds.reserve(numSeeds);
    for (size_t i = 0; i < reads.size(); ++i)
        if (counts[i] > 0) seeds.push_back(reads[i]);
    return seeds;
}

int SierraWorkflow::Runner(const Zorvik::CLI::Results& options)
{
    Utility::Stopwatch totalTimer;
    Utility::SetupToolLogger(options, std::cerr);

    Utility::Stopwatch stepTimer;
    const SierraSettings settings{options};
    const bool verbose = settings.Verbose;
    CheckOutputNames(settings);

    const int argumentStatus = CheckArguments(settings.InputFiles);
    if (argumentStatus >= 0) return argumentStatus;
    const std::string inputFile = settings.InputFiles[0];
    const std::string outputFile = settings.InputFiles[1];
    const bool useClusterFile = settings.InputFiles.size() == 3;

    bool isXml = false;
    const std::string prefix = Utility::OutputPrefix(outputFile, &isXml);

    // Every output is named and checked before any work, written under a
    // temporary name, and published only once all of them are complete.
    std::vector<std::string> inputFiles = Utility::InputFilesOf(inputFile);
    if (useClusterFile) inputFiles.push_back(settings.InputFiles[2]);
    Utility::OutputSet outputs{inputFiles};
    outputs.KeepFiles(options.GivenTexts());
    // Also removes what a killed run writing these outputs left behind.
    outputs.PrepareTargets(FixedOutputNames(prefix, settings), "Runner");
    outputs.AddText(prefix + ".cluster");
    if (!settings.NoConsensus) outputs.AddText(prefix + ".fasta");

    const BAM::BamHeader header = ExtractHeader(inputFile, settings.CLI, "sierra");
    const SierraWorkflowHelper helper{settings.NumThreads, verbose};

    internal::VerboseLabel(verbose, "Read BAM");
    std::vector<BAM::BamRecord> records = ReadRecords(inputFile);
    Print("Read BAM", verbose, stepTimer, true, static_cast<int>(records.size()));

    auto lengths = std::make_shared<ReadLengths>();
    lengths->max_load_factor(1.0f);
    stepTimer.Reset();
    internal::VerboseLabel(verbose, "Convert to reads");
    ReadList reads = ConvertRecords(records, lengths);
    Print("Convert to reads", verbose, stepTimer, true);
    std::vector<BAM::BamRecord>{}.swap(records);
    CheckUniqueNames(reads, inputFile);
    if (!settings.NoConsensus && settings.SplitFiles > 0) {
        // A transcript needs two reads, and a split file at least one transcript.
        const size_t maxFiles =
            std::min(static_cast<size_t>(settings.SplitFiles), reads.size() / 2);
        std::vector<std::string> splitNames;
        for (size_t k = 0; k < maxFiles; ++k)
            AddTranscriptOutputs(splitNames, SplitStem(prefix, k));
        // How many split files the run writes is known only once it has
        // its transcripts: a name that cannot be written is refused when
        // its split file is started, and no earlier run left temporaries of
        // it.
        splitNames.erase(std::remove_if(splitNames.begin(), splitNames.end(),
                                        [](const std::string& name) {
                                            return !Utility::OutputNameFits(name);
                                        }),
                         splitNames.end());
        outputs.PrepareTargets(splitNames, "Runner");
    }

    internal::VerboseLabel(verbose, "Sort Reads");
    SortReads(reads);
    Print("Sort Reads", verbose, stepTimer, true);

    // The length table holds every read and every read holds the table:
    // emptying it when the run ends lets the reads go.
    struct ReleaseLengths
    {
        std::shared_ptr<ReadLengths>& Table;
        ~ReleaseLengths() { Table->clear(); }
    } releaseLengths{lengths};

    if (useClusterFile) {
        stepTimer.Reset();
        internal::VerboseLabel(verbose, "Parse cluster file");
        if (!ApplyClusterFile(reads, settings.InputFiles[2])) {
            SIERRA_LOG(FATAL, "Runner") << "Cannot open input file.";
            return 1;
        }
        Print("Parse cluster file", verbose, stepTimer, true);
        stepTimer.Reset();
        internal::VerboseLabel(verbose, "Read to clusters");
        AlignToSeeds(reads, helper);
        Print("Read to clusters", verbose, stepTimer, true);
    }

    helper.AlignLinear(reads, settings.MinimerSeeds, FINE_CHAIN, FAILED_IGNORE);
    stepTimer.Reset();
    internal::VerboseLabel(verbose, "Read to clusters");
    AlignToSeeds(reads, helper);
    Print("Read to clusters", verbose, stepTimer, true);
    helper.AlignLinear(reads, settings.FineSeeds, FINE_ALIGN, FAILED_IGNORE);

    SettleRepresentatives(reads);
    helper.MergeByMapping(reads, STRICT_OFF, FINE_ALIGN);
    FoldRepresentatives(reads);

    if (!settings.NoConsensus) {
        std::map<int32_t, int> sizesBefore;
        if (!settings.NoConsensusMerge) sizesBefore = ClusterSizes(reads);
        const auto poaCoverage = static_cast<unsigned long>(settings.PoaCoverage);
        helper.ConsensusSpoa(reads, reads, poaCoverage);
        SierraWorkflowHelper::UseConsensusAsSequence(reads);

        if (!settings.NoConsensusMerge) {
            helper.MergeByMapping(reads, STRICT_ON, FINE_ALIGN);
            ReadList members = ChangedClusterMembers(reads, sizesBefore);
            helper.ConsensusSpoa(reads, members, poaCoverage);
            SierraWorkflowHelper::UseConsensusAsSequence(reads);
        }

        stepTimer.Reset();
        helper.WriteOutput(reads, header, prefix, inputFile, isXml, settings.SplitFiles, outputs);
        Print("Write output", verbose, stepTimer, true);
    }

    SierraWorkflowHelper::WriteClusterFile(reads, prefix + ".cluster", outputs);
    outputs.Commit();
    Utility::LogRunStatistics(totalTimer, "Runner");
    return 0;
}

}  // namespace Sierra
}  // namespace Zorvik
