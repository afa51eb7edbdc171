// Speed and memory of the .zqi index layer.
//
// Reads $TAVRIN_BENCH_DATA/ccs.bam (1,000,000 consensus reads), and
// $TAVRIN_BENCH_DATA/subreads.bam (100,000 subreads) where polish's reads are
// timed.
//  - BM_BuildIndex/N: builds the index of the first N records through the
//    builder (the loop of ZqiFile::CreateForBam); reports records per second
//    and the peak resident memory added by the build, which must stay flat
//    as N grows (the builder spills its columns to disk).
//  - BM_FetchOneHole: fetches the records of one hole number of one movie
//    through ZqiFilterQuery, as the polish tool does once per transcript.
//  - BM_LoadIndex and BM_EvaluateFilter split that latency into loading the
//    index and testing the filter on every row.
//  - BM_OpenIndexedReader: opens a reader of subreads.bam with its index,
//    loaded by the reader and checked against the file, as every filtered
//    query does once per file.
//  - BM_CheckIndex: that check alone (CheckZqiMatchesBam with a handle of
//    its own), as polish makes it once per subread file.
//  - BM_OpenSharedIndexReader: opens a reader of subreads.bam over its
//    index, loaded (and checked) once and shared, as polish does once per
//    transcript and file.
//  - BM_FetchSharedIndex: the same open followed by the reads of one
//    molecule's rows, polish's whole fetch of one molecule.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include "BenchData.h"
#include "dataset/DataSet.h"
#include "index/ZqiBamMatch.h"
#include "index/ZqiBuilder.h"
#include "index/ZqiFile.h"
#include "index/ZqiFilter.h"
#include "index/ZqiFilterQuery.h"
#include "index/ZqiFilterTypes.h"
#include "index/ZqiIndexedBamReader.h"
#include "index/ZqiRawData.h"
#include "io/BamFile.h"
#include "io/BamReader.h"
#include "record/BamRecord.h"

using namespace Zorvik::BAM;

namespace {

std::string InputFile() { return bench::BenchDataFile("ccs.bam"); }

bool HaveInput(benchmark::State& state, const std::string& path)
{
    return bench::HaveInput(state, path, "set TAVRIN_BENCH_DATA to a folder holding ccs.bam");
}

// Peak resident memory (VmHWM) in KiB; ResetPeakMemory starts a new peak.
long PeakMemoryKiB()
{
    std::ifstream status{"/proc/self/status"};
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

long CurrentMemoryKiB()
{
    std::ifstream status{"/proc/self/status"};
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

void ResetPeakMemory() { std::ofstream{"/proc/self/clear_refs"} << "5"; }

// The index next to the input, built once when it is missing.
std::string EnsureIndex(const std::string& bam)
{
    const BamFile file{bam};
    if (!file.HasZqiFile()) ZqiFile::CreateForBam(file, -1, 4);
    return file.ZqiFilename();
}

void BM_BuildIndex(benchmark::State& state)
{
    const std::string bam = InputFile();
    if (!HaveInput(state, bam)) return;
    const auto limit = static_cast<uint64_t>(state.range(0));
    const std::string output = "/tmp/bench_index_build.zqi";
    uint64_t records = 0;
    long addedPeak = 0;
    for (auto _ : state) {
        ResetPeakMemory();
        const long before = CurrentMemoryKiB();
        {
            const BamFile file{bam};
            ZqiBuilder builder{output, file.Header().Sequences().size(), -1, 4};
            BamReader reader{BamFile{file}};
            BamRecord record;
            uint64_t n = 0;
            while (n < limit) {
                const int64_t offset = reader.VirtualTell();
                if (!reader.GetNext(record)) break;
                builder.AddRecord(record, offset);
                ++n;
            }
            builder.Close();
            records += n;
        }
        addedPeak = std::max(addedPeak, PeakMemoryKiB() - before);
    }
    std::remove(output.c_str());
    state.counters["records_per_s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    state.counters["peak_added_MiB"] = static_cast<double>(addedPeak) / 1024.0;
}
BENCHMARK(BM_BuildIndex)->Arg(100000)->Arg(300000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Movie and a spread of hole numbers of the input, from its index.
struct Molecules
{
    std::string movie;
    std::vector<int32_t> holes;
};

Molecules PickMolecules(const std::string& bam)
{
    Molecules picked;
    BamReader reader{bam};
    BamRecord record;
    if (reader.GetNext(record)) picked.movie = record.MovieName();
    const ZqiRawData index{EnsureIndex(bam)};
    std::mt19937 random{42};
    const auto& holes = index.BasicData().holeNumber;
    for (int i = 0; i < 64 && !holes.empty(); ++i) picked.holes.push_back(holes[random() % holes.size()]);
    return picked;
}

ZqiFilter MoleculeFilter(const std::string& movie, int32_t hole)
{
    return ZqiFilter::Union({ZqiFilter::Intersection(
        {ZqiFilter{ZqiMovieNameFilter{movie, Compare::EQUAL}},
         ZqiFilter{ZqiZmwFilter{hole, Compare::EQUAL}}})});
}

void BM_FetchOneHole(benchmark::State& state)
{
    const std::string bam = InputFile();
    if (!HaveInput(state, bam)) return;
    const Molecules molecules = PickMolecules(bam);
    const DataSet dataset{bam};
    size_t i = 0;
    uint64_t fetched = 0;
    for (auto _ : state) {
        ZqiFilterQuery query{MoleculeFilter(molecules.movie, molecules.holes[i++ % molecules.holes.size()]), dataset};
        BamRecord record;
        while (query.GetNext(record)) ++fetched;
    }
    state.counters["records_per_query"] =
        static_cast<double>(fetched) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FetchOneHole)->Unit(benchmark::kMillisecond);

void BM_LoadIndex(benchmark::State& state)
{
    const std::string bam = InputFile();
    if (!HaveInput(state, bam)) return;
    const std::string zqi = EnsureIndex(bam);
    for (auto _ : state) {
        ZqiRawData index{zqi};
        benchmark::DoNotOptimize(index.NumReads());
    }
}
BENCHMARK(BM_LoadIndex)->Unit(benchmark::kMillisecond);

void BM_EvaluateFilter(benchmark::State& state)
{
    const std::string bam = InputFile();
    if (!HaveInput(state, bam)) return;
    const Molecules molecules = PickMolecules(bam);
    const ZqiRawData index{EnsureIndex(bam)};
    size_t i = 0;
    for (auto _ : state) {
        const ZqiFilter filter = MoleculeFilter(molecules.movie, molecules.holes[i++ % molecules.holes.size()]);
        uint64_t accepted = 0;
        for (uint64_t row = 0; row < index.NumReads(); ++row) accepted += filter.Accepts(index, row);
        benchmark::DoNotOptimize(accepted);
    }
}
BENCHMARK(BM_EvaluateFilter)->Unit(benchmark::kMillisecond);

std::string SubreadFile() { return bench::BenchDataFile("subreads.bam"); }

// The rows of a spread of molecules of the index, one list per molecule.
std::vector<std::vector<uint64_t>> MoleculeRows(const ZqiRawData& index)
{
    std::vector<std::vector<uint64_t>> molecules;
    const auto& holes = index.BasicData().holeNumber;
    std::mt19937 random{42};
    for (int i = 0; i < 64 && !holes.empty(); ++i) {
        const int32_t hole = holes[random() % holes.size()];
        std::vector<uint64_t> rows;
        for (uint64_t row = 0; row < index.NumReads(); ++row)
            if (holes[row] == hole) rows.push_back(row);
        molecules.push_back(rows);
    }
    return molecules;
}

bool HaveSubreads(benchmark::State& state, const std::string& path)
{
    return bench::HaveInput(state, path, "set TAVRIN_BENCH_DATA to a folder holding subreads.bam");
}

void BM_OpenIndexedReader(benchmark::State& state)
{
    const std::string bam = SubreadFile();
    if (!HaveSubreads(state, bam)) return;
    EnsureIndex(bam);
    const BamFile file{bam};
    for (auto _ : state) {
        ZqiIndexedBamReader reader{file};
        benchmark::DoNotOptimize(reader.NumReads());
    }
}
BENCHMARK(BM_OpenIndexedReader)->Unit(benchmark::kMillisecond);

void BM_CheckIndex(benchmark::State& state)
{
    const std::string bam = SubreadFile();
    if (!HaveSubreads(state, bam)) return;
    const BamFile file{bam};
    const ZqiRawData index{EnsureIndex(bam)};
    for (auto _ : state) CheckZqiMatchesBam(index, file);
}
BENCHMARK(BM_CheckIndex)->Unit(benchmark::kMicrosecond);

void BM_OpenSharedIndexReader(benchmark::State& state)
{
    const std::string bam = SubreadFile();
    if (!HaveSubreads(state, bam)) return;
    const BamFile file{bam};
    const auto index = std::make_shared<const ZqiRawData>(EnsureIndex(bam));
    const auto molecules = MoleculeRows(*index);
    size_t i = 0;
    for (auto _ : state) {
        ZqiIndexedBamReader reader{file, index, molecules[i++ % molecules.size()]};
        benchmark::DoNotOptimize(reader.NumReads());
    }
}
BENCHMARK(BM_OpenSharedIndexReader)->Unit(benchmark::kMicrosecond);

void BM_FetchSharedIndex(benchmark::State& state)
{
    const std::string bam = SubreadFile();
    if (!HaveSubreads(state, bam)) return;
    const BamFile file{bam};
    const auto index = std::make_shared<const ZqiRawData>(EnsureIndex(bam));
    const auto molecules = MoleculeRows(*index);
    size_t i = 0;
    uint64_t fetched = 0;
    for (auto _ : state) {
        ZqiIndexedBamReader reader{file, index, molecules[i++ % molecules.size()]};
        BamRecord record;
        while (reader.GetNext(record)) ++fetched;
    }
    state.counters["records_per_fetch"] =
        static_cast<double>(fetched) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FetchSharedIndex)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
