#!/usr/bin/env bash
# Polish benchmark (not a test): makes a generated run with tavrin3-simdata
# (thousands of single-isoform genes, 2 to 4 full passes per molecule, so
# that most transcripts are polished from 10 to 30 subreads), runs refine
# --require-polya and cluster once (both cached beside the data), then
# polish at 1 and 8 threads, and beside it minimap2 + racon on the same
# subreads and unpolished transcripts. Prints wall and CPU time,
# transcripts per second and peak memory of each run, and the accuracy of
# the unpolished, polished and racon transcripts against the generator's
# truth (bench/polish_accuracy.cpp), then where the polished transcripts'
# errors sit (bench/polish_diagnose.cpp; given a number of transcripts it also
# re-polishes the worst of them window by window). bench/polish_ceiling
# prints what the consensus engine alone reaches from N reads, to hold the
# figures against.
#
#   TAVRIN_BENCH_DATA  data folder (default: <build>/bench-data)
#   BUILD_DIR          build folder (default: ./build)
#   POLISH_THREADS     thread counts to run (default: "1 8")
#   JOBS               build jobs (default: all processors)
# Also run as: scripts/bench.sh polish
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
data=${TAVRIN_BENCH_DATA:-$build/bench-data}
threads_list=${POLISH_THREADS:-1 8}

# The comparison polisher and its mapper are needed here only.
missing=()
for tool in racon minimap2; do
  command -v "$tool" > /dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" time
fi

TARGETS="tavrin3 tavrin3-simdata polish_accuracy polish_diagnose" bash "$root/scripts/build.sh" -DTAVRIN_BUILD_BENCH=ON
tavrin3=$build/bin/tavrin3
simdata=$build/bin/tavrin3-simdata
accuracy=$build/bench/polish_accuracy
diagnose=$build/bench/polish_diagnose
source "$root/scripts/bench-lib.sh"

run=$data/polish-run
mkdir -p "$data"
make_run "$run/input" --seed 7 --genes 5000 --isoforms 1 --molecules 18000 --min-passes 2 --max-passes 4
input=$run/input

# measure LABEL COMMAND...: runs the command and appends "LABEL wall cpu
# peak-KiB" to the timings.
timings=$run/timings.txt
measure() {
  local label=$1
  shift
  /usr/bin/time -o "$run/time.tmp" -f "%e %U %S %M" "$@"
  read -r wall user sys peak < "$run/time.tmp"
  echo "$label $wall $(echo "$user + $sys" | bc) $peak" >> "$timings"
}

# refine and cluster once per data set.
if [ ! -f "$run/unpolished.bam" ] || [ "$run/unpolished.bam" -ot "$input/manifest.json" ]; then
  rm -f "$run"/flnc.* "$run"/unpolished.*
  "$tavrin3" refine --require-polya "$input/ccs.consensusreadset.xml" "$input/primers.fasta" "$run/flnc.bam"
  "$tavrin3" cluster "$run/flnc.consensusreadset.xml" "$run/unpolished.bam"
fi
transcripts=$(samtools view -c "$run/unpolished.bam")
echo "bench: $transcripts unpolished transcripts from $(samtools view -c "$input/subreads.bam") subreads"

: > "$timings"
for n in $threads_list; do
  echo "bench: polish with $n thread(s)"
  measure "polish-j$n" "$tavrin3" polish -j "$n" "$run/unpolished.bam" "$input/subreads.subreadset.xml" \
    "$run/polished-j$n.bam"
done

# racon: every subread mapped onto the unpolished transcripts.
samtools fasta "$run/unpolished.bam" > "$run/unpolished.fasta" 2> /dev/null
samtools fasta "$input/subreads.bam" > "$run/subreads.fasta" 2> /dev/null
for n in $threads_list; do
  echo "bench: minimap2 + racon with $n thread(s)"
  measure "minimap2-j$n" sh -c "minimap2 -x map-pb -t $n '$run/unpolished.fasta' '$run/subreads.fasta' > '$run/subreads.paf' 2> /dev/null"
  measure "racon-j$n" sh -c "racon -u -t $n '$run/subreads.fasta' '$run/subreads.paf' '$run/unpolished.fasta' > '$run/racon-j$n.fasta' 2> /dev/null"
done

echo
echo "== speed ($transcripts transcripts)"
printf "%-14s %10s %10s %16s %14s\n" run wall_s cpu_s transcripts/s peak_MiB
while read -r label wall cpu peak; do
  printf "%-14s %10.1f %10.1f %16.1f %14.1f\n" "$label" "$wall" "$cpu" \
    "$(echo "$transcripts / $wall" | bc -l)" "$(echo "$peak / 1024" | bc -l)"
done < "$timings"

echo
echo "== accuracy against the truth"
sets=(unpolished="$run/unpolished.bam")
for n in $threads_list; do sets+=(polish-j$n="$run/polished-j$n.bam"); done
for n in $threads_list; do sets+=(racon-j$n="$run/racon-j$n.fasta"); done
"$accuracy" "$input/transcripts.fasta" "$input/molecules.tsv" "$run/unpolished.bam" "${sets[@]}"

first=${threads_list%% *}
echo
echo "== where the errors of polish-j$first sit"
"$diagnose" "$input/transcripts.fasta" "$input/molecules.tsv" "$run/unpolished.bam" \
  "$run/polished-j$first.bam" "$input/subreads.subreadset.xml" 0
echo
echo "bench: outputs in $run"
