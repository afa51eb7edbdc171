# Shared by the benchmark scripts (sourced, not run). Needs $simdata, the
# tavrin3-simdata program.

# make_run FOLDER OPTIONS...: runs the generator unless FOLDER already holds
# the output of exactly these options by this version of the generator.
make_run() {
  local folder=$1
  shift
  local want version
  want=$("$simdata" --print-command "$@")
  version=$("$simdata" --version | awk '{print $2}')
  if [ -f "$folder/manifest.json" ] && grep -qF "\"command\": \"$want\"" "$folder/manifest.json" &&
    grep -qF "\"version\": \"$version\"" "$folder/manifest.json"; then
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
