#ifndef TAVRIN3_INDIA_INDIAWORKFLOWHELPER_H
#define TAVRIN3_INDIA_INDIAWORKFLOWHELPER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "record/BamRecord.h"

struct parasail_matrix;

namespace Zorvik {

/// Scores of the concatemer alignment.
struct AlignerConfig
{
    uint8_t Match = 4;
    uint8_t Mismatch = 13;
    uint8_t GapOpen = 6;
    uint8_t GapExtend = 6;
};

/// The outcome of one refine record: exactly one of Flnc and Rejected holds
/// the processed copy (native orientation, forward strand).
struct ProcessResult
{
    std::unique_ptr<BAM::BamRecord> Flnc;
    std::unique_ptr<BAM::BamRecord> Rejected;
    int32_t PolyALength = 0;
    int32_t InsertLength = 0;
};

/// The counters of a refine run.
struct FilterOutput
{
    std::vector<std::unique_ptr<BAM::BamRecord>> Records;
    int32_t NumFlncPolyA = 0;
    int32_t NumFlnc = 0;
    int32_t NumFl = 0;
    int64_t NumBases = 0;

    /// Writes {"num_reads_fl":..,"num_reads_flnc":..,"num_reads_flnc_polya":..}.
    void WriteSummaryJson(const std::string& filename) const;
    void WriteSummaryJson(std::ostream& out) const;
};

/// The FLNC decision of refine with the scoring it needs.
class IndiaWorkflowHelper
{
public:
    IndiaWorkflowHelper(size_t threads, bool verbose, bool requirePolyA);
    ~IndiaWorkflowHelper();

    IndiaWorkflowHelper(const IndiaWorkflowHelper&) = delete;
    IndiaWorkflowHelper& operator=(const IndiaWorkflowHelper&) = delete;

    /// Decides whether one read is a full-length non-concatemer read; the
    /// input record is not changed.
    static ProcessResult ProcessRecord(const BAM::BamRecord& record, const AlignerConfig& config,
                                       const parasail_matrix* matrix, bool requirePolyA,
                                       const std::vector<std::string>& primerPrefixes);

    ProcessResult Process(const BAM::BamRecord& record,
                          const std::vector<std::string>& primerPrefixes) const;

    /// ProcessRecord over many records on a pool of workers, keeping the
    /// FLNC records in input order.
    FilterOutput FilterRecords(std::vector<BAM::BamRecord> records,
                               const std::vector<std::string>& primerPrefixes) const;

    /// The best score of any prefix against the bases, in percent of the
    /// prefix's perfect score (0 for no prefixes).
    static double BestPrefixPercent(const std::string& bases, const AlignerConfig& config,
                                    const parasail_matrix* matrix,
                                    const std::vector<std::string>& primerPrefixes);

    size_t NumThreads;
    bool Verbose;
    bool RequirePolyA;
    AlignerConfig Config;
    parasail_matrix* Matrix;
};

}  // namespace Zorvik

#endif  // TAVRIN3_INDIA_INDIAWORKFLOWHELPER_H
