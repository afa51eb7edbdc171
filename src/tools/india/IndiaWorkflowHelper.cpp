#include "india/IndiaWorkflowHelper.h"

#include <parasail.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <future>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "india/PolyAHmmMode.h"
#include "logging/Logging.h"
#include "parallel/WorkQueue.h"
#include "record/ClipType.h"
#include "record/Orientation.h"
#include "record/QualityValues.h"
#include "utility/BoundedText.h"

namespace Zorvik {

namespace {

// Tails and heads are runs of at least this many homopolymer bases.
constexpr size_t MinRunLength = 20;
// Reads shorter than this after the tail clip carry no usable insert.
constexpr int32_t MinInsertLength = 50;
// A prefix aligning with more than this share of its perfect score means a
// primer sits inside the read.
constexpr double ConcatemerPercent = 70.0;

}  // namespace

void FilterOutput::WriteSummaryJson(const std::string& filename) const
{
    std::ofstream out{filename, std::ios::trunc};
    WriteSummaryJson(out);
    out.close();
    if (!out)
        throw std::runtime_error{"could not write filter summary " + Utility::QuotedPath(filename)};
}

void FilterOutput::WriteSummaryJson(std::ostream& out) const
{
    nlohmann::ordered_json summary;
    summary["num_reads_fl"] = NumFl;
    summary["num_reads_flnc"] = NumFlnc;
    summary["num_reads_flnc_polya"] = NumFlncPolyA;
    out << summary.dump();
}

IndiaWorkflowHelper::IndiaWorkflowHelper(const size_t threads, const bool verbose,
                                         const bool requirePolyA)
    : NumThreads{threads}
    , Verbose{verbose}
    , RequirePolyA{requirePolyA}
    , Config{4, 13, 6, 6}
    , Matrix{parasail_matrix_create("ACGT", 4, -13)}
{
    if (!Matrix) throw std::runtime_error{"could not create the concatemer scoring matrix"};
}

IndiaWorkflowHelper::~IndiaWorkflowHelper() { parasail_matrix_free(Matrix); }

ProcessResult IndiaWorkflowHelper::Process(const BAM::BamRecord& record,
                                           const std::vector<std::string>& primerPrefixes) const
{
    return ProcessRecord(record, Config, Matrix, RequirePolyA, primerPrefixes);
}

double IndiaWorkflowHelper::BestPrefixPercent(const std::string& bases,
                                              const AlignerConfig& config,
                                              const parasail_matrix* matrix,
                                              const std::vector<std::string>& primerPrefixes)
{
    double best = 0.0;
    if (bases.empty()) return best;
    for (const auto& prefix : primerPrefixes) {
        // An empty prefix (a primer without bases) cannot align and has no
        // perfect score to compare with; it can never mark a concatemer.
        if (prefix.empty()) continue;
        parasail_result_t* result = parasail_sw_rowcol_striped_sse41_128_sat(
            prefix.data(), static_cast<int>(prefix.size()), bases.data(),
            static_cast<int>(bases.size()), config.GapOpen, config.GapExtend, matrix);
        if (!result) throw std::runtime_error{"concatemer alignment failed"};
        const int* row = parasail_result_get_score_row(result);
        int score = 0;
        for (size_t i = 0; i < bases.size(); ++i)
            score = std::max(score, row[i]);
        parasail_result_free(result);
        const double percent =
            static_cast<double>(score) * 100.0 /
            static_cast<double>(static_cast<uint64_t>(config.Match) * prefix.size());
        best = std::max(best, percent);
    }
    return best;
}

ProcessResult IndiaWorkflowHelper::ProcessRecord(const BAM::BamRecord& record,
                                                 const AlignerConfig& config,
                                                 const parasail_matrix* matrix,
                                                 const bool requirePolyA,
                                                 const std::vector<std::string>& primerPrefixes)
{
    ProcessResult result;
    std::string bases = record.Sequence(BAM::Orientation::NATIVE, false, false);
    size_t n = bases.size();

    // From here on the copy holds the read as sequenced, on the forward strand.
    auto copy = std::make_unique<BAM::BamRecord>(record);
    const std::string qualities =
        record.Qualities(BAM::Orientation::NATIVE, false, false).Fastq();
    copy->Impl().SetSequenceAndQualities(bases, qualities);
    copy->Impl().SetReverseStrand(false);
    copy->ResetCachedPositions();

    const auto reject = [&result, &copy]() -> ProcessResult {
        result.Rejected = std::move(copy);
        return std::move(result);
    };

    if (n == 0) return reject();

    const auto polyA = India::SetPolyAParameters();
    const size_t tail = India::LeadingRun(polyA->Viterbi(bases.crbegin(), n));
    if (tail == n) return reject();

    if (tail >= MinRunLength) {
        if (requirePolyA) {
            // Clip windows are in the read's own query coordinates: 0-based
            // for consensus reads, but a subread-type record starts at its
            // query start, and a window from 0 would cut it short.
            const auto type = copy->Type();
            const int32_t queryStart =
                type == BAM::RecordType::CCS || type == BAM::RecordType::TRANSCRIPT
                    ? 0
                    : copy->QueryStart();
            copy->Clip(BAM::ClipType::CLIP_TO_QUERY, queryStart,
                       queryStart + static_cast<int32_t>(n - tail));
            bases.resize(n - tail);
            n = bases.size();
        }
        result.PolyALength = static_cast<int32_t>(tail);
    }

    result.InsertLength = static_cast<int32_t>(n);
    if (result.InsertLength < MinInsertLength) return reject();

    const auto polyT = India::SetPolyTParameters();
    const size_t head = India::LeadingRun(polyT->Viterbi(bases.data(), n));
    if (head >= MinRunLength) return reject();

    if (BestPrefixPercent(bases, config, matrix, primerPrefixes) > ConcatemerPercent)
        return reject();

    result.Flnc = std::move(copy);
    return result;
}

FilterOutput IndiaWorkflowHelper::FilterRecords(
    std::vector<BAM::BamRecord> records, const std::vector<std::string>& primerPrefixes) const
{
    FilterOutput output;
    const size_t workers = static_cast<size_t>(std::max(1, static_cast<int>(NumThreads) - 1));
    Parallel::WorkQueue<ProcessResult> queue{workers, 2};

    const bool requirePolyA = RequirePolyA;
    auto consumer = std::async(std::launch::async, [&queue, &output, requirePolyA]() {
        queue.TakeResults([&output, requirePolyA](ProcessResult result) {
            ++output.NumFl;
            if (!result.Flnc) return;
            ++output.NumFlnc;
            if (result.PolyALength > 0) ++output.NumFlncPolyA;
            if (requirePolyA && result.PolyALength == 0) return;
            output.Records.push_back(std::move(result.Flnc));
        });
    });

    const AlignerConfig config = Config;
    const parasail_matrix* matrix = Matrix;
    try {
        for (auto& record : records) {
            queue.Submit([config, matrix, requirePolyA](BAM::BamRecord r,
                                                        std::vector<std::string> prefixes) {
                return ProcessRecord(r, config, matrix, requirePolyA, prefixes);
            },
                         std::move(record), primerPrefixes);
        }
    } catch (...) {
        // The consumer only returns at the end marker or a failed task: close
        // the queue and let it finish before the future's destructor waits on
        // it, or an error while submitting would hang the run.
        try {
            queue.Finalize();
        } catch (...) {
        }
        consumer.wait();
        throw;
    }
    queue.Finalize();
    consumer.get();

    if (!RequirePolyA && output.NumFlnc > 0) {
        const double ratio =
            static_cast<double>(output.NumFlncPolyA) / static_cast<double>(output.NumFlnc);
        if (ratio > 0.25) {
            ZV_LOG_FATAL << "The percentage of poly(A) reads is " << static_cast<int>(ratio * 100)
                         << "%! Consider using option --require-polya!";
        }
    }
    return output;
}

}  // namespace Zorvik
