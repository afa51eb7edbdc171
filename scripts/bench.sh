#!/usr/bin/env bash
# Builds tavrin3 with its benchmarks, makes the benchmark data with
# tavrin3-simdata (once; reused while its settings stay the same) and runs
# every bench_* program of build/bench, then scripts/bench-cluster.sh.
#
#   TAVRIN_BENCH_DATA  data folder (default: <build>/bench-data); the
#                      benchmarks read $TAVRIN_BENCH_DATA/subreads.bam
#                      (100,000 subreads, with .zqi and SubreadSet XML) and
#                      $TAVRIN_BENCH_DATA/ccs.bam (1,000,000 consensus reads)
#   BUILD_DIR          build folder (default: ./build)
#   JOBS               build jobs (default: all processors)
#   TAVRIN_BENCH_CLUSTER  0 skips the cluster benchmark (it takes the longest)
# Arguments are passed to every benchmark, e.g. --benchmark_filter=Read.
# "bench.sh polish" runs the polish benchmark (bench/polish.sh) instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = polish ]; then
  shift
  exec bash "$root/bench/polish.sh" "$@"
fi
build=${BUILD_DIR:-$root/build}
data=${TAVRIN_BENCH_DATA:-$build/bench-data}

bash "$root/scripts/build.sh" -DTAVRIN_BUILD_BENCH=ON
simdata=$build/bin/tavrin3-simdata

source "$root/scripts/bench-lib.sh"

mkdir -p "$data"
# 100,000 subreads for the record and file benchmarks.
make_run "$data/subread-run" --seed 1 --molecules 20000 --max-subreads 100000
# 1,000,000 consensus reads for the index benchmark (no subreads).
make_run "$data/ccs-run" --seed 2 --genes 500 --molecules 1000000 --max-subreads 0

for f in subreads.bam subreads.bam.zqi subreads.subreadset.xml; do
  ln -sfn "subread-run/$f" "$data/$f"
done
for f in ccs.bam ccs.bam.zqi ccs.consensusreadset.xml; do
  ln -sfn "ccs-run/$f" "$data/$f"
done
export TAVRIN_BENCH_DATA=$data

found=0
for bench in "$build"/bench/bench_*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  found=1
  echo "=== $(basename "$bench")"
  "$bench" "$@"
done
[ "$found" = 1 ] || echo "bench: no bench_* programs in $build/bench"

# cluster as a whole program (long: set TAVRIN_BENCH_CLUSTER=0 to skip it).
if [ "${TAVRIN_BENCH_CLUSTER:-1}" != 0 ]; then
  echo "=== cluster"
  BENCH_BUILT=1 bash "$root/scripts/bench-cluster.sh"
fi
