#!/usr/bin/env bash
# Installs what is missing, builds tavrin3 and runs the pipeline on the
# bundled example (examples/small) into <build>/example.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
example=$root/examples/small
out=$build/example

bash "$root/scripts/install-deps.sh"
TARGETS=tavrin3 bash "$root/scripts/build.sh"
tavrin3=$build/bin/tavrin3

rm -rf "$out"
mkdir -p "$out"
set -x
"$tavrin3" refine --require-polya "$example/ccs.consensusreadset.xml" "$example/primers.fasta" "$out/flnc.bam"
"$tavrin3" cluster "$out/flnc.consensusreadset.xml" "$out/unpolished.bam"
set +x

echo
echo "refine summary: $(cat "$out/flnc.filter_summary.json")"
echo "cluster: $(grep -c '^>' "$out/unpolished.fasta") unpolished transcripts from" \
  "$(($(wc -l < "$out/unpolished.cluster") - 1)) reads in clusters"
echo "outputs in $out:"
ls -1 "$out"
