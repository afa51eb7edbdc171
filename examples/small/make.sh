#!/usr/bin/env bash
# Re-makes the example data set in this folder with tavrin3-simdata.
# Build the generator first (bash scripts/build.sh); BUILD_DIR or SIMDATA
# point this script at another build. The same command always gives the same
# files, so running it again changes nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
simdata=${SIMDATA:-${BUILD_DIR:-$root/build}/bin/tavrin3-simdata}

"$simdata" --seed 2024 --genes 10 --isoforms 3 --molecules 250 --min-passes 3 --max-passes 6 \
  --compression 9 "$here"
