#ifndef TAVRIN3_MM2HELPER_H
#define TAVRIN3_MM2HELPER_H

#include <minimap.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "header/BamHeader.h"
#include "record/BamRecord.h"
#include "record/CigarOperation.h"
#include "utility/Stopwatch.h"

namespace Zorvik {

namespace Utility {
class OutputSet;
}

struct Read;

/// One mapping of a cluster read onto a target read.
struct ReadMapping
{
    ReadMapping() = default;
    ReadMapping(std::unique_ptr<BAM::BamRecord> record, int32_t seedIndex, int32_t targetId,
                int32_t targetMergeIndex, float coverage);
    ReadMapping(ReadMapping&&) = default;
    ReadMapping& operator=(ReadMapping&&) = default;
    ReadMapping(const ReadMapping&) = delete;
    ReadMapping& operator=(const ReadMapping&) = delete;

    /// A mapping not made from an alignment (no record, no seed, coverage 1).
    static ReadMapping Link(int32_t targetId);

    std::unique_ptr<BAM::BamRecord> Record;
    int32_t SeedIndex = -1;
    int32_t TargetId = -1;
    int32_t TargetMergeIndex = -1;
    float Coverage = 1.0f;
};

using ReadLengths = std::unordered_map<std::shared_ptr<Read>, int>;

/// One read of the cluster tool, always held through a shared pointer.
struct Read
{
    int32_t Id = 0;
    int32_t MergeIndex = -1;
    std::string Sequence;
    std::string Name;
    uint64_t Length = 0;
    std::pair<int16_t, int16_t> Barcodes{-1, -1};
    std::unique_ptr<BAM::BamRecord> Record;
    std::vector<ReadMapping> Mapped;
    std::vector<ReadMapping> Merged;
    std::vector<std::shared_ptr<Read>> Failed;
    std::shared_ptr<ReadLengths> Lengths;
    std::string Consensus;
    std::string SavedSequence;
    int32_t NumPasses = 1;
};

using ReadPtr = std::shared_ptr<Read>;
using ReadList = std::vector<ReadPtr>;

// The alignment enums are plain integer enums: a value outside the named
// ones can reach the aligner and is answered as documented per parameter.
enum AlignMode : int { FINE_ALIGN = 0, COARSE_ALIGN = 1, FINE_CHAIN = 2, COARSE_CHAIN = 3 };
enum BestAlignment : int { ALL_ALIGNMENTS = 0, BEST_ALIGNMENT = 1 };
enum StoreMode : int { STORE_MAPPED = 0, STORE_MERGED = 1 };
enum BoundaryAlign : int { BOUNDARY_OFF = 0, BOUNDARY_ON = 1 };
enum KeepBamRecords : int { KEEP_RECORDS_OFF = 0, KEEP_RECORDS_ON = 1 };
enum StrictAlignment : int { STRICT_OFF = 0, STRICT_ON = 1 };
enum FailedMode : int { FAILED_IGNORE = 0, FAILED_RECORD = 1, FAILED_RETRY = 2 };

/// The minimap2 alignments of one read; owns them and frees them.
class MM2Result
{
public:
    MM2Result(int32_t numAlignments, mm_reg1_t* alignments, std::shared_ptr<Read> query);
    ~MM2Result();
    MM2Result(MM2Result&& other) noexcept;
    MM2Result& operator=(MM2Result&&) = delete;
    MM2Result(const MM2Result&) = delete;
    MM2Result& operator=(const MM2Result&) = delete;

    /// Whether alignment i has a CIGAR that fits into a BAM record.
    bool ValidAlignment(int i) const;
    /// The query's record mapped by alignment i.
    BAM::BamRecord MapRecord(int i) const;

    int32_t NumAlignments = 0;
    mm_reg1_t* Alignments = nullptr;
    std::shared_ptr<Read> Query;
};

/// A minimap2 index over a list of (name, sequence) references with one of
/// four option presets. The index is read-only once built, so any number of
/// threads may align against it at once.
class MM2Aligner
{
public:
    MM2Aligner(const std::vector<std::pair<std::string, std::string>>& references,
               const AlignMode& mode, int threads);
    ~MM2Aligner();
    MM2Aligner(const MM2Aligner&) = delete;
    MM2Aligner& operator=(const MM2Aligner&) = delete;

    MM2Result Align(const std::shared_ptr<Read>& query) const;

    /// Maps every still unassigned read from `start` on against the seeds
    /// and stores the accepted alignments in the reads.
    static void AlignAgainstSeed(ReadList& reads, const ReadList& seeds,
                                 const BestAlignment& bestAlignment, const StoreMode& storeMode,
                                 const BoundaryAlign& boundary, const KeepBamRecords& keepRecords,
                                 const StrictAlignment& strict, const AlignMode& mode, int threads,
                                 int start, const FailedMode& failedMode);

    /// Aligns the reads against each other and returns the representatives,
    /// in input order; links (when given) receive member Id -> representative Id.
    static ReadList Merge(ReadList& reads, unsigned long chunk, int threads, const AlignMode& mode,
                          const BestAlignment& bestAlignment, const StrictAlignment& strict,
                          std::unique_ptr<std::map<int, int>>& links);

private:
    mm_mapopt_t mapOptions_;
    mm_idxopt_t indexOptions_;
    mm_idx_t* index_ = nullptr;
};

/// BAM CIGAR of a minimap2 alignment, with soft clips for the unaligned ends.
std::vector<BAM::CigarOperation> ToBamCigar(const mm_reg1_t& alignment, int queryLength);

/// Whether any 20 consecutive CIGAR positions hold more than `limit` gap
/// positions (I, D or N).
bool HasDenseGapWindow(const std::vector<BAM::CigarOperation>& cigar, int limit);
bool HasDenseGapWindow(const BAM::BamRecord& record, int limit);

/// The output header of a tool: the input's merged headers plus the tool's
/// own program entry.
BAM::BamHeader ExtractHeader(const std::string& input, const std::string& commandLine,
                             const std::string& programId);

/// The timing line of one step, logged at INFO and, in verbose mode, shown
/// on the terminal. Resets the timer.
void Print(const std::string& label, bool verbose, Utility::Stopwatch& timer, bool newline,
           int count = -1);
void Print(const std::string& label, bool verbose, Utility::Stopwatch& timerA,
           Utility::Stopwatch& timerB, Utility::Stopwatch& timerC, bool newline, int countA,
           int countB, int countC);

/// The cluster tool's operations with the run's thread count and verbosity.
class SierraWorkflowHelper
{
public:
    SierraWorkflowHelper(size_t numThreads, bool verbose)
        : NumThreads{numThreads}
        , Verbose{verbose}
    {}

    void AlignLinear(ReadList& reads, size_t chunk, const AlignMode& mode,
                     const FailedMode& failedMode) const;
    ReadList MergeByMapping(ReadList& reads, const StrictAlignment& strict,
                            const AlignMode& mode) const;
    void ConsensusSpoa(ReadList& reads, ReadList& members, unsigned long poaCoverage) const;

    static void UseConsensusAsSequence(ReadList& reads);

    /// The unpolished transcripts: FASTA, BAM file(s) with their indices and
    /// one TranscriptSet per BAM file. Without an output set the files are
    /// published together at the end of the call; with one, they become
    /// outputs of that set (a text output taken up front is used as it is).
    void WriteOutput(const ReadList& reads, const BAM::BamHeader& header, const std::string& prefix,
                     const std::string& inputFile, bool isXml, int splitFiles) const;
    void WriteOutput(const ReadList& reads, const BAM::BamHeader& header, const std::string& prefix,
                     const std::string& inputFile, bool isXml, int splitFiles,
                     Utility::OutputSet& outputs) const;

    /// An output writer that no tool calls: the representatives (the reads
    /// that mappings point at, in read order) as references of a header with
    /// the transcript read group, written to prefix + ".ref.fasta"; the mapped
    /// records that the alignment kept (KEEP_RECORDS_ON) to prefix + ".bam";
    /// with `writeReadsFasta` every read with a mapping to prefix + ".fasta";
    /// and each representative's own record to prefix + ".unaligned.ref.bam".
    /// Every record carries the transcript read group.
    void WriteMappedOutput(const ReadList& reads, const BAM::BamHeader& header,
                           const std::string& prefix, bool writeReadsFasta) const;
    void WriteMappedOutput(const ReadList& reads, const BAM::BamHeader& header,
                           const std::string& prefix, bool writeReadsFasta,
                           Utility::OutputSet& outputs) const;

    /// The membership file: "from to", then "read target" per mapping.
    static void WriteClusterFile(const ReadList& reads, const std::string& filename);
    static void WriteClusterFile(const ReadList& reads, const std::string& filename,
                                 Utility::OutputSet& outputs);

    size_t NumThreads;
    bool Verbose;
};

}  // namespace Zorvik

#endif  // TAVRIN3_MM2HELPER_H
