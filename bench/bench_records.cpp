// Reading speed of the record layer against a bare htslib loop.
//
// Reads a realistic subread BAM: 100,000 subreads with ip, pw, sn, zm, qs,
// qe, np and rq. $TAVRIN_BENCH_DATA/subreads.bam is used when it exists;
// otherwise the file is generated once into a temporary folder. Compare the
// items/second of BM_BareBamRead1 with those of BM_RecordLayerRead: the
// record layer should cost no more than 1.5 times the bare loop.

#include <cstdint>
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
#include "io/BamFile.h"
#include "io/BamReader.h"
#include "record/BamRecord.h"

namespace {

constexpr int NumSubreads = 100000;

const std::string SubreadHeader =
    "@HD\tVN:1.6\tSO:unknown\tpb:5.0.0\n"
    "@RG\tID:3f2a4c1d\tPL:ZORVIK\tDS:READTYPE=SUBREAD;Ipd:CodecV1=ip;PulseWidth:CodecV1=pw;"
    "BINDINGKIT=736-508-900;SEQUENCINGKIT=736-662-100;BASECALLERVERSION=5.0.0;"
    "FRAMERATEHZ=100.000000\tPU:movieA\tPM:VORTEL\n";

// A small deterministic generator: the file is the same on every run.
struct Lcg
{
    uint64_t state = 0x2545F4914F6CDD1Dull;
    uint32_t Next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
};

// Subreads of 200 to 1,800 bases (ten per molecule), without QUAL as
// subreads come, with lossy-coded kinetics and the per-read tags.
void WriteSubreads(const std::string& path)
{
    using namespace Zorvik::BAM;
    std::unique_ptr<samFile, int (*)(samFile*)> file{sam_open(path.c_str(), "wb1"), hts_close};
    if (!file) throw std::runtime_error{"cannot create " + path};
    std::unique_ptr<sam_hdr_t, void (*)(sam_hdr_t*)> header{
        sam_hdr_parse(SubreadHeader.size(), SubreadHeader.c_str()), sam_hdr_destroy};
    if (!header || sam_hdr_write(file.get(), header.get()) != 0)
        throw std::runtime_error{"cannot write the header of " + path};

    static const char Bases[] = "ACGT";
    Lcg random;
    int32_t queryStart = 0;
    std::string seq;
    std::vector<uint16_t> ipd;
    std::vector<uint16_t> pw;
    for (int i = 0; i < NumSubreads; ++i) {
        const int32_t zmw = 4000000 + i / 10;
        if (i % 10 == 0) queryStart = static_cast<int32_t>(random.Next() % 50);
        const auto length = static_cast<int32_t>(200 + random.Next() % 1601);
        seq.resize(static_cast<size_t>(length));
        ipd.resize(seq.size());
        pw.resize(seq.size());
        for (size_t k = 0; k < seq.size(); ++k) {
            const uint32_t r = random.Next();
            seq[k] = Bases[r & 3];
            ipd[k] = static_cast<uint16_t>((r >> 2) % 120);
            pw[k] = static_cast<uint16_t>(2 + (r >> 12) % 30);
        }

        BamRecord record;
        record.Impl().SetSequenceAndQualities(seq);
        record.Impl().AddTag("RG", Tag{"3f2a4c1d"});
        record.IPD(Frames{ipd}, FrameEncodingType::LOSSY);
        record.PulseWidth(Frames{pw}, FrameEncodingType::LOSSY);
        record.SignalToNoise({5.1f, 9.7f, 6.2f, 8.8f});
        record.HoleNumber(zmw);
        record.Impl().AddTag("qs", Tag{queryStart});
        record.Impl().AddTag("qe", Tag{queryStart + length});
        record.NumPasses(1);
        record.ReadAccuracy(0.8f);
        record.Impl().Name("movieA/" + std::to_string(zmw) + "/" +
                           std::to_string(queryStart) + "_" +
                           std::to_string(queryStart + length));
        if (sam_write1(file.get(), header.get(), record.Impl().RawData().get()) < 0)
            throw std::runtime_error{"cannot write a record to " + path};
        queryStart += length + 45;  // the adapter between two subreads
    }
    if (hts_close(file.release()) != 0) throw std::runtime_error{"cannot close " + path};
}

// The generated file lives in a temporary folder removed at exit.
class GeneratedInput
{
public:
    GeneratedInput()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string{base ? base : "/tmp"} + "/bench_records_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error{"mkdtemp failed"};
        folder_ = pattern;
        path_ = folder_ + "/subreads.bam";
        WriteSubreads(path_);
    }
    ~GeneratedInput()
    {
        std::remove(path_.c_str());
        rmdir(folder_.c_str());
    }
    const std::string& Path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

std::string InputFile()
{
    const std::string path = bench::BenchDataFile("subreads.bam");
    if (!path.empty()) return path;
    static const GeneratedInput generated;
    return generated.Path();
}

bool HaveInput(benchmark::State& state, const std::string& path)
{
    return bench::HaveInput(state, path, "no subread file to read");
}

void BM_BareBamRead1(benchmark::State& state)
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
