#include "tango/TangoWorkflow.h"

#include <boost/variant/get.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "BamWriterPostIndex.h"
#include "DataSetQuery.h"
#include "MM2Helper.h"
#include "OutputPrefix.h"
#include "OutputSet.h"
#include "RunStatistics.h"
#include "ToolLogger.h"
#include "TranscriptSetOutput.h"
#include "dataset/DataSet.h"
#include "dataset/DataSetType.h"
#include "index/ZqiBamMatch.h"
#include "io/BamFile.h"
#include "io/FileUtils.h"
#include "parallel/FireAndForget.h"
#include "record/Orientation.h"
#include "record/Tag.h"
#include "tango/ClusterInputError.h"
#include "tango/ClusterTask.h"
#include "tango/Einheit.h"
#include "tango/GzipTextOutput.h"
#include "tango/PolishLosses.h"
#include "tango/SubreadIndex.h"
#include "tango/TangoLog.h"
#include "tango/TangoSettings.h"
#include "utility/BoundedText.h"
#include "utility/Stopwatch.h"

namespace Zorvik {
namespace Tango {

namespace {

using UnitList = std::vector<std::shared_ptr<Einheit>>;

// Ends a failed argument check: the FATAL line, then exit status 1. Nothing
// has been written at this point.
[[noreturn]] void ArgumentFailure(const std::string& text)
{
    TANGO_LOG(FATAL, "ParsePositionalArgs") << text;
    std::exit(EXIT_FAILURE);
}

void CheckInput(const std::string& path, bool (*accepted)(BAM::DataSetType))
{
    if (!BAM::PathExists(path))
        ArgumentFailure("Input data file does not exist: " + Utility::QuotedPath(path));
    // An input that cannot be opened as a dataset ends the run with the
    // dataset layer's own message.
    const BAM::DataSetType type = BAM::DataSet{path}.Type();
    if (!accepted(type))
        ArgumentFailure("Unsupported input data file " + Utility::QuotedPath(path) + " of type " +
                        BAM::DataSet::TypeName(type));
}

// Every file a run writes from `prefix`; the cluster report is the fourth
// argument when one is given.
struct OutputFiles
{
    OutputFiles(const std::string& prefix, const std::vector<std::string>& args, bool writeFastx)
        : Report{args.size() == 4 ? args[3] : prefix + ".cluster_report.csv"}
    {
        if (writeFastx)
            Fastx = {prefix + ".hq.fasta.gz", prefix + ".lq.fasta.gz", prefix + ".hq.fastq.gz",
                     prefix + ".lq.fastq.gz"};
        All = Fastx;
        for (const char* suffix : {".bam", ".bam.zqi", ".transcriptset.xml"})
            All.push_back(prefix + suffix);
        All.push_back(Report);
    }

    std::string Report;
    std::vector<std::string> Fastx;
    std::vector<std::string> All;
};

// An output name too long for its folder is refused before any input is
// read. Arguments that name no outputs are left to ParsePositionalArgs.
void CheckOutputNames(const TangoSettings& settings)
{
    const std::vector<std::string>& args = settings.InputFiles;
    std::string prefix;
    if ((args.size() != 3 && args.size() != 4) || !Utility::FindOutputPrefix(args[2], prefix))
        return;
    Utility::CheckOutputNamesFit(OutputFiles{prefix, args, settings.WriteFastx}.All);
}

bool IsSubreadInput(BAM::DataSetType type)
{
    return type == BAM::DataSetType::ALIGNMENT_SET || type == BAM::DataSetType::SUBREAD_SET;
}

// Returns false after writing the usage text when the argument count is wrong.
bool ParsePositionalArgs(const std::vector<std::string>& args)
{
    if (args.size() != 3 && args.size() != 4) {
        std::cerr << "Please provide the input unpolished transcriptset.xml, subreadset.xml, and "
                     "output BAM file"
                  << std::endl;
        return false;
    }
    CheckInput(args[0], &Utility::IsReadInput);
    CheckInput(args[1], &IsSubreadInput);
    if (BAM::PathExists(args[2]))
        TANGO_LOG(WARN, "ParsePositionalArgs")
            << "Warning: Overwriting existing output file: " << Utility::QuotedPath(args[2]);
    if (args.size() == 4 && !Utility::EndsWith(args[3], ".csv"))
        ArgumentFailure("Unsupported output cluster report file " + Utility::QuotedPath(args[3]));
    return true;
}

// The FASTA and FASTQ headers give the transcript's "is" (its number of
// full-length reads) as a 32-bit integer; a transcript that cannot give it
// is refused before any polishing, not after all of it.
void CheckFastxTags(const BAM::BamRecord& transcript, const std::string& input)
{
    const std::string where = "Invalid consensus BAM input. Record " +
                              Utility::BoundedText(transcript.FullName()) + " in " +
                              Utility::QuotedPath(input) +
                              ": tag is (number of full-length reads) ";
    if (!transcript.Impl().HasTag("is"))
        throw ClusterInputError{where + "is missing; it is needed for the FASTA/FASTQ headers"};
    const BAM::Tag tag = transcript.Impl().TagValue("is");
    if (!tag.IsIntegral()) throw ClusterInputError{where + "must be an integer"};
    try {
        tag.ToInt32();
    } catch (const std::exception&) {
        throw ClusterInputError{where + "does not fit a 32-bit integer"};
    }
}

UnitList ReadUnits(const std::string& input, bool writeFastx)
{
    UnitList units;
    const auto query = CreateQuery(input);
    BAM::BamRecord record;
    while (query->GetNext(record)) {
        if (writeFastx) CheckFastxTags(record, input);
        units.push_back(std::make_shared<Einheit>(record));
    }
    return units;
}

// The subreads' indexes, each checked against its BAM file; none, with the
// reason logged, when an index is not its file's own: searched on, it would
// find no subread for any transcript and every transcript would be written
// unpolished.
std::optional<SubreadIndex> LoadSubreadIndex(const BAM::DataSet& subreads)
{
    try {
        return SubreadIndex{subreads};
    } catch (const BAM::ZqiMismatchError& e) {
        TANGO_LOG(FATAL, "Runner") << e.what();
        return std::nullopt;
    }
}

// One warning at the end of a run that lost polishing somewhere; the
// per-cluster messages about it are DEBUG lines.
void WarnAboutLosses(const UnitList& units)
{
    PolishLosses losses;
    for (const auto& unit : units)
        losses += unit->Losses;
    if (losses.Any()) TANGO_LOG(WARN, "Runner") << LossSummary(losses);
}

// Reports progress once a second until the run is done.
class ProgressThread
{
public:
    ProgressThread(const TangoSettings& settings, const std::atomic<int>& processed)
        : thread_{[this, &settings, &processed] { Report(settings, processed); }}
    {}
    ~ProgressThread() { Stop(); }

    ProgressThread(const ProgressThread&) = delete;
    ProgressThread& operator=(const ProgressThread&) = delete;

    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock{mutex_};
            done_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    void Report(const TangoSettings& settings, const std::atomic<int>& processed)
    {
        int reported = 0;
        std::unique_lock<std::mutex> lock{mutex_};
        while (!done_) {
            const int value = processed.load();
            if (settings.Verbose) {
                std::cerr << value << '\r';
                std::cerr.flush();
            }
            if (value != reported) {
                TANGO_LOG(INFO, "operator()") << "Processed " << value << " transcripts";
                reported = value;
            }
            // A second's pause that the end of the run cuts short.
            wake_.wait_for(lock, std::chrono::seconds{1}, [this] { return done_; });
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

// Runs the cluster task on every unit, in list order on this thread or on a
// pool. The first failure of a task stops the hand-out and is rethrown here
// once every running task has ended.
void PolishUnits(UnitList& units, const ClusterTask& task, size_t numThreads,
                 std::atomic<int>& pending)
{
    if (numThreads == 1) {
        for (auto& unit : units) {
            ++pending;
            task(unit);
        }
        return;
    }
    Parallel::FireAndForget pool{numThreads, 2};
    for (auto& unit : units) {
        if (pool.Failed()) break;
        ++pending;
        pool.Submit([task](std::shared_ptr<Einheit> own) { task(own); }, unit);
    }
    while (pending.load() != 0 && !pool.Failed())
        std::this_thread::sleep_for(std::chrono::milliseconds{100});
    pool.Finalize();
}

bool HasPolishedSequence(const Einheit& unit)
{
    return unit.Polished && unit.Polished->Impl().SequenceLength() > 0;
}

int32_t TagInt(const BAM::BamRecord& record, const char* name)
{
    return record.Impl().TagValue(name).ToInt32();
}

// `names`: the high- and low-quality FASTA files, then the same FASTQ files.
void WriteFastx(const UnitList& units, float rqCutoff, const std::vector<std::string>& names,
                Utility::OutputSet& outputs)
{
    std::vector<std::unique_ptr<GzipTextOutput>> files;
    for (const auto& name : names)
        files.push_back(std::make_unique<GzipTextOutput>(outputs.Text(name), name));
    std::ostream& hqFasta = files[0]->Stream();
    std::ostream& lqFasta = files[1]->Stream();
    std::ostream& hqFastq = files[2]->Stream();
    std::ostream& lqFastq = files[3]->Stream();

    for (const auto& unit : units) {
        if (!HasPolishedSequence(*unit)) continue;
        const BAM::BamRecord& record = *unit->Polished;
        const float rq = boost::get<float>(record.Impl().TagValue("rq").Data());
        const bool low = rq < rqCutoff;
        const std::string bases = record.Sequence(BAM::Orientation::NATIVE, false, false);
        std::string qualities;
        for (const auto q : record.Qualities(BAM::Orientation::NATIVE, false, false))
            qualities.push_back(static_cast<char>(q + 33));
        const std::string header = "transcript/" + std::to_string(TagInt(record, "zm")) +
                                   " full_length_coverage=" + std::to_string(TagInt(record, "is")) +
                                   ";length=" + std::to_string(bases.size()) +
                                   ";num_subreads=" + std::to_string(TagInt(record, "iz"));
        (low ? lqFasta : hqFasta) << '>' << header << '\n' << bases << '\n';
        (low ? lqFastq : hqFastq) << '@' << header << '\n'
                                  << bases << "\n+\n"
                                  << qualities << '\n';
    }
    for (auto& file : files)
        file->Close();
}

struct BamTotals
{
    int64_t NumRecords = 0;
    int64_t TotalLength = 0;
};

BamTotals WriteBam(const UnitList& units, BamWriterPostIndex& writer)
{
    BamTotals totals;
    for (const auto& unit : units) {
        if (!HasPolishedSequence(*unit)) continue;
        writer.Write(*unit->Polished);
        ++totals.NumRecords;
        totals.TotalLength += unit->Polished->Impl().SequenceLength();
    }
    return totals;
}

void WriteTranscriptSet(const std::string& input, bool isXml, const std::string& prefix,
                        const BamTotals& totals, std::ostream& out)
{
    const Utility::InputLabels labels = Utility::InputLabelsFor(input, isXml, prefix);
    const BAM::DataSet dataset = Utility::TranscriptSetFor(
        prefix + ".bam", prefix + ".transcriptset.xml", labels.Name + " (polished)",
        Utility::WithTag(labels.Tags, "polished"), totals.NumRecords, totals.TotalLength);
    dataset.SaveToStream(out);
}

void WriteClusterReport(const UnitList& units, std::ostream& out)
{
    out << "cluster_id,read_id,read_type\n";
    for (const auto& unit : units) {
        if (!unit->Polished) continue;
        const BAM::BamRecord& record = *unit->Polished;
        const std::string name = record.FullName();
        if (!record.Impl().HasTag("im")) {
            TANGO_LOG(WARN, "Runner")
                << "Ignore invalid consensus BAM output. Missing tag im for record "
                << Utility::BoundedText(name);
            continue;
        }
        const std::string members = boost::get<std::string>(record.Impl().TagValue("im").Data());
        for (const auto& member : SplitFields(members, ','))
            out << name << ',' << member << ",FL\n";
    }
}

}  // namespace

std::unique_ptr<BAM::internal::QueryBase<BAM::BamRecord>> CreateQuery(const std::string& file)
{
    return Utility::DataSetQuery(BAM::DataSet{file});
}

int TangoWorkflow::Runner(const Zorvik::CLI::Results& options)
{
    const Utility::Stopwatch timer;
    Utility::SetupToolLogger(options, std::cerr);
    const TangoSettings settings{options};
    CheckOutputNames(settings);
    if (!ParsePositionalArgs(settings.InputFiles)) return EXIT_FAILURE;
    const std::string& transcriptInput = settings.InputFiles[0];
    const std::string& subreadInput = settings.InputFiles[1];

    bool isXml = false;
    const std::string prefix = Utility::OutputPrefix(settings.InputFiles[2], &isXml);
    const OutputFiles files{prefix, settings.InputFiles, settings.WriteFastx};
    const std::string& reportName = files.Report;
    const std::vector<std::string>& fastxNames = files.Fastx;
    const bool reportExists = BAM::PathExists(reportName);

    // Every output is named and checked before any work, written under a
    // temporary name, and published only once all of them are complete; no
    // output may replace one of the inputs.

    std::vector<std::string> inputFiles = Utility::InputFilesOf(transcriptInput);
    for (auto& file : Utility::InputFilesOf(subreadInput))
        inputFiles.push_back(std::move(file));
    Utility::OutputSet outputs{inputFiles};
    outputs.KeepFiles(options.GivenTexts());
    // Also removes what a killed run writing these outputs left behind.
    outputs.PrepareTargets(files.All, "Runner");
    for (const auto& name : fastxNames)
        outputs.AddText(name);
    std::ostream& xml = outputs.AddText(prefix + ".transcriptset.xml");
    std::ostream& report = outputs.AddText(reportName);

    const BAM::DataSet subreads{subreadInput};
    const std::vector<BAM::BamFile> subreadBams = subreads.BamFiles();
    if (subreadBams.empty()) {
        TANGO_LOG(FATAL, "Runner") << "No BAM files available for: "
                                   << Utility::QuotedPath(subreadInput);
        return EXIT_FAILURE;
    }
    for (const auto& bam : subreadBams) {
        if (!bam.HasZqiFile()) {
            TANGO_LOG(FATAL, "Runner") << "Missing .zqi file for "
                                       << Utility::QuotedPath(bam.Filename());
            return EXIT_FAILURE;
        }
    }
    const BAM::BamHeader header = ExtractHeader(transcriptInput, settings.CLI, "tango");

    UnitList units;
    try {
        units = ReadUnits(transcriptInput, settings.WriteFastx);
    } catch (const ClusterInputError& e) {
        TANGO_LOG(FATAL, "Runner") << e.what();
        return EXIT_FAILURE;
    }
    if (units.empty()) {
        TANGO_LOG(FATAL, "Runner") << "Transcript input does not contain any clusters.";
        return EXIT_FAILURE;
    }
    TANGO_LOG(DEBUG, "Runner") << "Read " << units.size() << " clusters.";
    const std::optional<SubreadIndex> subreadIndex = LoadSubreadIndex(subreads);
    if (!subreadIndex) return EXIT_FAILURE;

    std::atomic<int> pending{0};
    std::atomic<int> processed{0};
    std::optional<std::string> failure;
    // The cluster task's checks of its input log as the task does.
    const char* failedIn = "Runner";
    {
        ProgressThread progress{settings, processed};
        try {
            const ClusterTask task{pending, *subreadIndex, processed, settings};
            PolishUnits(units, task, settings.NumThreads, pending);
        } catch (const ClusterInputError& e) {
            failure = e.what();
            failedIn = "operator()";
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    if (failure) {
        TANGO_LOG(FATAL, failedIn) << *failure;
        return EXIT_FAILURE;
    }
    if (settings.Verbose) std::cerr << processed.load() << std::endl;
    TANGO_LOG(INFO, "Runner") << "Processed " << processed.load() << " transcripts";
    WarnAboutLosses(units);

    if (settings.WriteFastx) WriteFastx(units, settings.RqCutoff, fastxNames, outputs);
    BamWriterPostIndex writer{prefix + ".bam", header, outputs};
    const BamTotals totals = WriteBam(units, writer);
    WriteTranscriptSet(transcriptInput, isXml, prefix, totals, xml);
    if (reportExists)
        TANGO_LOG(WARN, "Runner") << "Warning: Overwriting existing cluster report csv file: "
                                  << Utility::QuotedPath(reportName);
    WriteClusterReport(units, report);
    writer.Close();
    outputs.Commit();
    Utility::LogRunStatistics(timer, "Runner");
    return EXIT_SUCCESS;
}

}  // namespace Tango
}  // namespace Zorvik
