#!/usr/bin/env bash
# Installs what is missing, builds tavrin3 and runs the whole pipeline
# (refine, cluster, polish, summarize) on the bundled example
# (examples/small) into <build>/example.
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
"$tavrin3" polish "$out/unpolished.transcriptset.xml" "$example/subreads.subreadset.xml" "$out/polished.bam"
"$tavrin3" summarize "$out/polished.transcriptset.xml" "$out/summary.csv"
set +x

echo
echo "refine summary: $(cat "$out/flnc.filter_summary.json")"
echo "cluster: $(grep -c '^>' "$out/unpolished.fasta") unpolished transcripts from" \
  "$(($(wc -l < "$out/unpolished.cluster") - 1)) reads in clusters"
hq=$(gzip -dc "$out/polished.hq.fasta.gz" | grep -c '^>' || true)
lq=$(gzip -dc "$out/polished.lq.fasta.gz" | grep -c '^>' || true)
echo "polish: $hq high-quality and $lq low-quality polished transcripts" \
  "(polished.hq/lq.fasta.gz and .fastq.gz, polished.bam, polished.transcriptset.xml)"
echo "summarize: barcode overview in $out/summary.csv"
echo "outputs in $out:"
ls -1 "$out"
