// Speed of the BAM writer and of whole-file reading.
//
// Reads $TAVRIN_BENCH_DATA/subreads.bam (100,000 subreads).
//
// Writing: BM_BamWriterCopy reads the file with BamReader and writes it with
// BamWriter at the tools' settings (level -1, i.e. BGZF level 1, 4 threads,
// bins computed, temporary file); BM_SamtoolsViewCopy runs
// "samtools view -O bam,level=1 -@ 4" on the same file. Compare their times; the
// "bytes" counters hold the sizes of the two outputs. BM_BamWriterOnly
// writes records already in memory, to show the writer's own share.
//
// Reading: BM_BareHtslibRead is a bare bam_read1 loop; BM_BamReaderRead and
// BM_EntireFileQueryRead read the same file into BamRecord values. Compare
// items/second.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <htslib/sam.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BenchData.h"
#include "dataset/DataSet.h"
#include "io/BamFile.h"
#include "io/BamReader.h"
#include "io/BamWriter.h"
#include "query/EntireFileQuery.h"
#include "record/BamRecord.h"

namespace {

using namespace Zorvik::BAM;

std::string InputFile() { return bench::BenchDataFile("subreads.bam"); }

bool HaveInput(benchmark::State& state, const std::string& path)
{
    return bench::HaveInput(state, path, "set TAVRIN_BENCH_DATA to a folder holding subreads.bam");
}

std::string OutputFile(const std::string& name)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string{tmp != nullptr ? tmp : "/tmp"} + "/bench_io." + std::to_string(getpid()) +
           "." + name;
}

double FileSize(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<double>(info.st_size) : -1.0;
}

constexpr int kLevel = -1;
constexpr size_t kThreads = 4;

void BM_BamWriterCopy(benchmark::State& state)
{
    const auto path = InputFile();
    if (!HaveInput(state, path)) return;
    const std::string out = OutputFile("zvbam.bam");
    int64_t records = 0;
    for (auto _ : state) {
        BamReader reader{BamFile{path}};
        BamWriter writer{out, reader.Header(), kLevel, kThreads};
        BamRecord record;
        while (reader.GetNext(record)) {
            writer.Write(record);
            ++records;
        }
        writer.Close();
    }
    state.SetItemsProcessed(records);
    state.counters["bytes"] = FileSize(out);
    std::remove(out.c_str());
}

void BM_SamtoolsViewCopy(benchmark::State& state)
{
    const auto path = InputFile();
    if (!HaveInput(state, path)) return;
    const std::string out = OutputFile("samtools.bam");
    // "wb-1" means BGZF level 1 in htslib, so samtools gets level=1
    const std::string command = std::string{SAMTOOLS_EXECUTABLE} +
                                " view --no-PG -O bam,level=1 -@ " + std::to_string(kThreads) + " -o '" +
                                out + "' '" + path + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("samtools view failed");
            return;
        }
    }
    state.counters["bytes"] = FileSize(out);
    std::remove(out.c_str());
}

void BM_BamWriterOnly(benchmark::State& state)
{
    const auto path = InputFile();
    if (!HaveInput(state, path)) return;
    std::vector<BamRecord> records;
    BamHeader header;
    {
        BamReader reader{BamFile{path}};
        header = reader.Header();
        BamRecord record;
        while (reader.GetNext(record)) records.push_back(record);
    }
    const std::string out = OutputFile("only.bam");
    for (auto _ : state) {
        BamWriter writer{out, header, kLevel, kThreads};
        for (const auto& record : records) writer.Write(record);
        writer.Close();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
    state.counters["bytes"] = FileSize(out);
    std::remove(out.c_str());
}

void BM_BareHtslibRead(benchmark::State& state)
{
    const auto path = InputFile();
    if (!HaveInput(state, path)) return;
    int64_t records = 0;
    for (auto _ : state) {
        const int64_t n = bench::CountRecordsBare(path);
        benchmark::DoNotOptimize(n);
        records += n;
    }
    state.SetItemsProcessed(records);
}

void BM_BamReaderRead(benchmark::State& state)
{
    const auto path = InputFile();
    if (!HaveInput(state, path)) return;
    int64_t records = 0;
    for (auto _ : state) {
        BamReader reader{BamFile{path}};
        BamRecord record;
        int64_t n = 0;
        while (reader.GetNext(record)) ++n;
        benchmark::DoNotOptimize(n);
        records += n;
    }
    state.SetItemsProcessed(records);
}

void BM_EntireFileQueryRead(benchmark::State& state)
{
    const auto path = InputFile();
    if (!HaveInput(state, path)) return;
    int64_t records = 0;
    for (auto _ : state) {
        const DataSet dataset{path};
        EntireFileQuery query{dataset};
        int64_t n = 0;
        for (const auto& record : query) {
            benchmark::DoNotOptimize(&record);
            ++n;
        }
        records += n;
    }
    state.SetItemsProcessed(records);
}

}  // namespace

BENCHMARK(BM_BamWriterCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SamtoolsViewCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BamWriterOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareHtslibRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BamReaderRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EntireFileQueryRead)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
