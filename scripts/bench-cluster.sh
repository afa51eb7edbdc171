#!/usr/bin/env bash
# Times `tavrin3 cluster` as a whole program: for each size, generated
# consensus reads (tavrin3-simdata, one gene per 25 molecules) go through
# `refine --require-polya` once, and cluster runs on the FLNC reads at each
# thread count. Prints wall time, CPU time (user + system) and peak memory of
# every run, the number of clusters (two reads or more) and how many of them
# mix reads of different transcripts (the generator's truth).
#
# The clusters of every run are kept; CLUSTER_BENCH_COMPARE names the kept
# outputs of an earlier run (for example of the program before a change), and
# each run is then compared with the run of the same size and threads there:
# "identical" (same membership file), else the number of reads whose set of
# cluster mates differs. Runs of one size at different thread counts are
# compared with each other the same way (they must not differ).
#
#   TAVRIN_BENCH_DATA      data folder (default: <build>/bench-data)
#   BUILD_DIR              build folder (default: ./build)
#   TAVRIN3                program to time (default: <build>/bin/tavrin3)
#   CLUSTER_BENCH_SIZES    generated reads per run (default: "50000 200000")
#   CLUSTER_BENCH_THREADS  thread counts (default: "1 8")
#   CLUSTER_BENCH_LABEL    name of this run's output folder (default: current)
#   CLUSTER_BENCH_COMPARE  output folder of an earlier run (default: none)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
data=${TAVRIN_BENCH_DATA:-$build/bench-data}
sizes=${CLUSTER_BENCH_SIZES:-50000 200000}
threads_list=${CLUSTER_BENCH_THREADS:-1 8}
label=${CLUSTER_BENCH_LABEL:-current}
compare=${CLUSTER_BENCH_COMPARE:-}

if [ "${BENCH_BUILT:-0}" != 1 ]; then
  TARGETS="tavrin3 tavrin3-simdata" bash "$root/scripts/build.sh"
fi
simdata=$build/bin/tavrin3-simdata
tavrin3=${TAVRIN3:-$build/bin/tavrin3}
[ -x /usr/bin/time ] || { echo "bench-cluster: needs /usr/bin/time (GNU time)" >&2; exit 1; }
source "$root/scripts/bench-lib.sh"

out=$data/cluster-runs/$label
mkdir -p "$out"

# cluster_mates FILE: "read<TAB>first member of its cluster" per clustered
# read, sorted, from a membership file; equal lines mean equal cluster mates
# whatever read represents the cluster.
cluster_mates() {
  awk 'NR > 1 { rep[$1] = $2; if (!($2 in first) || $1 < first[$2]) first[$2] = $1 }
       END { for (r in rep) print r "\t" first[rep[r]] }' "$1" | LC_ALL=C sort
}

# compare_clusters A B: "identical", or the number of reads whose cluster
# mates differ between the two membership files.
compare_clusters() {
  if cmp -s "$1" "$2"; then
    echo identical
    return
  fi
  local moved
  moved=$(join -t $'\t' -a 1 -a 2 -e - -o 0,1.2,2.2 <(cluster_mates "$1") <(cluster_mates "$2") |
    awk -F '\t' '$2 != $3' | wc -l)
  if [ "$moved" = 0 ]; then
    echo "same clusters, other representatives"
  else
    echo "$moved reads moved"
  fi
}

# cluster_counts FILE TRUTH: "clusters mixed": clusters of two reads or more,
# and how many of those hold reads of more than one transcript.
cluster_counts() {
  awk -F '\t' 'FNR == 1 { next } NR == FNR { transcript[$2] = $3; next }
       { split($0, w, " "); size[w[2]]++; t = transcript[w[1]]
         if (!(w[2] in seen)) seen[w[2]] = t; else if (seen[w[2]] != t) mixed[w[2]] = 1 }
       END { n = 0; m = 0; for (c in size) if (size[c] > 1) { n++; if (c in mixed) m++ }
             print n, m }' "$2" "$1"
}

results=()
for size in $sizes; do
  run=$data/cluster-sim-$size
  make_run "$run" --seed 7 --genes $((size / 25)) --molecules "$size" --max-subreads 0
  flnc=$run/flnc.bam
  if [ ! -f "$flnc.zqi" ] || [ "$flnc" -ot "$run/manifest.json" ]; then
    echo "bench: refining $run"
    "$tavrin3" refine --require-polya "$run/ccs.bam" "$run/primers.fasta" "$flnc"
  fi
  reads=$(awk -F '"num_reads_flnc_polya":' 'NF > 1 { sub(/[,}].*/, "", $2); print $2 }' \
    "$run/flnc.filter_summary.json")
  first=
  for threads in $threads_list; do
    stem=$out/$size-j$threads
    echo "bench: cluster of $reads FLNC reads ($size generated), $threads threads"
    /usr/bin/time -f "%e %U %S %M" -o "$stem.time" \
      "$tavrin3" cluster "$flnc" "$stem.bam" -j "$threads" --log-level INFO --log-file "$stem.log"
    read -r wall user sys peak <"$stem.time"
    read -r clusters mixed < <(cluster_counts "$stem.cluster" "$run/molecules.tsv")
    versus=-
    [ -n "$compare" ] && [ -f "$compare/$size-j$threads.cluster" ] &&
      versus=$(compare_clusters "$compare/$size-j$threads.cluster" "$stem.cluster")
    if [ -z "$first" ]; then
      first=$stem.cluster
    elif ! cmp -s "$first" "$stem.cluster"; then
      echo "bench: WARNING: $stem.cluster differs from $first: $(compare_clusters "$first" "$stem.cluster")"
    fi
    results+=("$(printf '%9s %7s %7s %9.1f %9.1f %9.0f %8s %6s  %s' "$size" "$reads" "$threads" \
      "$wall" "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" "$((peak / 1024))" "$clusters" "$mixed" "$versus")")
  done
done

echo
echo "cluster benchmark ($tavrin3; outputs in $out)"
printf '%9s %7s %7s %9s %9s %9s %8s %6s  %s\n' generated FLNC threads "wall s" "CPU s" "peak MiB" \
  clusters mixed "vs ${compare:-(no earlier run)}"
printf '%s\n' "${results[@]}"
