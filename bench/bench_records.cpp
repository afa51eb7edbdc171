// Reading speed of the record layer against a bare htslib loop.
//
// Reads $TAVRIN_BENCH_DATA/subreads.bam (100,000 subreads with ip, pw, sn,
// zm, qs, qe, np and rq). Compare the items/second of BM_BareBamRead1 with
// those of BM_RecordLayerRead: the record layer should cost no more than
// 1.5 times the bare loop.

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>
#include <htslib/sam.h>
#include <sys/stat.h>

#include "io/BamFile.h"
#include "io/BamReader.h"
#include "record/BamRecord.h"

namespace {

std::string InputFile()
{
    const char* folder = std::getenv("TAVRIN_BENCH_DATA");
    if (folder == nullptr) return {};
    const std::string path = std::string{folder} + "/subreads.bam";
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? path : std::string{};
}

bool HaveInput(benchmark::State& state, const std::string& path)
{
    if (!path.empty()) return true;
    state.SkipWithError("set TAVRIN_BENCH_DATA to a folder holding subreads.bam");
    return false;
}

void BM_BareBamRead1(benchmark::State& state)
{
    const auto path = InputFile();
    if (!HaveInput(state, path)) return;
    int64_t records = 0;
    for (auto _ : state) {
        std::unique_ptr<htsFile, int (*)(htsFile*)> file{hts_open(path.c_str(), "rb"), hts_close};
        if (!file) throw std::runtime_error{"cannot open " + path};
        std::unique_ptr<sam_hdr_t, void (*)(sam_hdr_t*)> header{sam_hdr_read(file.get()),
                                                                 sam_hdr_destroy};
        std::unique_ptr<bam1_t, void (*)(bam1_t*)> record{bam_init1(), bam_destroy1};
        int64_t n = 0;
        while (bam_read1(file->fp.bgzf, record.get()) >= 0)
            ++n;
        benchmark::DoNotOptimize(n);
        records += n;
    }
    state.SetItemsProcessed(records);
}

void BM_RecordLayerRead(benchmark::State& state)
{
    using namespace Zorvik::BAM;
    const auto path = InputFile();
    if (!HaveInput(state, path)) return;
    int64_t records = 0;
    for (auto _ : state) {
        BamReader reader{BamFile{path}};
        BamRecord record;
        int64_t n = 0;
        while (reader.GetNext(record))
            ++n;
        benchmark::DoNotOptimize(n);
        records += n;
    }
    state.SetItemsProcessed(records);
}

// The same read, plus the per-record values a subread consumer asks for.
void BM_RecordLayerReadAndAccess(benchmark::State& state)
{
    using namespace Zorvik::BAM;
    const auto path = InputFile();
    if (!HaveInput(state, path)) return;
    int64_t records = 0;
    for (auto _ : state) {
        BamReader reader{BamFile{path}};
        BamRecord record;
        int64_t n = 0;
        int64_t sum = 0;
        while (reader.GetNext(record)) {
            sum += record.HoleNumber() + record.QueryStart() + record.QueryEnd() +
                   record.NumPasses();
            sum += static_cast<int64_t>(record.ReadAccuracy() * 1000);
            sum += static_cast<int64_t>(record.SignalToNoise().size());
            sum += static_cast<int64_t>(record.IPD().size() + record.PulseWidth().size());
            sum += static_cast<int64_t>(record.Sequence().size());
            ++n;
        }
        benchmark::DoNotOptimize(sum);
        records += n;
    }
    state.SetItemsProcessed(records);
}

}  // namespace

BENCHMARK(BM_BareBamRead1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecordLayerRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecordLayerReadAndAccess)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
