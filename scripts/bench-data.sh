# Sourced by the benchmark scripts: make_run FOLDER OPTIONS... runs
# tavrin3-simdata ($simdata) into FOLDER unless FOLDER already holds the
# output of exactly these options.
make_run() {
  local folder=$1
  shift
  local want
  want=$("$simdata" --print-command "$@")
  if [ -f "$folder/manifest.json" ] && grep -qF "\"command\": \"$want\"" "$folder/manifest.json"; then
    echo "bench: reusing $folder"
    return
  fi
  rm -rf "$folder"
  echo "bench: generating $folder"
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f "bench: generator took %e s, peak memory %M KiB" "$simdata" "$@" "$folder"
  else
    "$simdata" "$@" "$folder"
  fi
}
