#ifndef TAVRIN_BENCH_BENCHDATA_H
#define TAVRIN_BENCH_BENCHDATA_H

// What the benchmark programs share: finding their input in the data folder
// that scripts/bench.sh makes, and the bare htslib read loop they compare
// against.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>
#include <htslib/sam.h>
#include <sys/stat.h>

namespace bench {

/// $TAVRIN_BENCH_DATA/name when that file exists, else "".
inline std::string BenchDataFile(const std::string& name)
{
    const char* folder = std::getenv("TAVRIN_BENCH_DATA");
    if (folder == nullptr) return {};
    const std::string path = std::string{folder} + "/" + name;
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? path : std::string{};
}

/// False, with the benchmark skipped and the reason shown, when there is no
/// input.
inline bool HaveInput(benchmark::State& state, const std::string& path, const char* whyNot)
{
    if (!path.empty()) return true;
    state.SkipWithError(whyNot);
    return false;
}

/// The number of records of a BAM file, read with nothing but bam_read1: the
/// floor that our own readers are measured against.
inline int64_t CountRecordsBare(const std::string& path)
{
    std::unique_ptr<htsFile, int (*)(htsFile*)> file{hts_open(path.c_str(), "rb"), hts_close};
    if (!file) throw std::runtime_error{"cannot open " + path};
    std::unique_ptr<sam_hdr_t, void (*)(sam_hdr_t*)> header{sam_hdr_read(file.get()),
                                                             sam_hdr_destroy};
    std::unique_ptr<bam1_t, void (*)(bam1_t*)> record{bam_init1(), bam_destroy1};
    int64_t n = 0;
    while (bam_read1(file->fp.bgzf, record.get()) >= 0) ++n;
    return n;
}

}  // namespace bench

#endif  // TAVRIN_BENCH_BENCHDATA_H
