#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build (the fuzz preset: build/fuzz).
#
#   fuzz/run.sh check BUILD_DIR          each target over its seeds plus FUZZ_MUTATIONS (300)
#                                        mutations with a fixed seed: the same inputs every
#                                        time, a few seconds in all (make test)
#   fuzz/run.sh fuzz BUILD_DIR [SECONDS] each target for SECONDS (FUZZ_SECONDS, 60), growing its
#                                        corpus in BUILD_DIR/fuzz-corpus/<target> (make fuzz)
#
# Seeds: fuzz/corpus/<target>/ (kept in the tree) and BUILD_DIR/seeds/<target>/ (made from the
# packaged content by the build). An input that crashes a target, leaks, trips a sanitiser or
# runs past the time-out is written to BUILD_DIR/fuzz-crashes/<target>-...; once the reader is
# fixed, keep it as a regression seed in fuzz/corpus/<target>/. Exit status: 0 when every
# target held.
set -uo pipefail

mode=${1:-}
build=${2:-}
if [[ ( $mode != check && $mode != fuzz ) || -z $build ]]; then
  echo "usage: $0 check|fuzz BUILD_DIR [SECONDS]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
seconds=${3:-${FUZZ_SECONDS:-60}}
mutations=${FUZZ_MUTATIONS:-300}
crashes=$build/fuzz-crashes
mkdir -p "$crashes"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

shopt -s nullglob
targets=("$build"/fuzz/*_fuzz)
if (( ${#targets[@]} == 0 )); then
  echo "fuzz: no targets in $build/fuzz (build the fuzz preset first)" >&2
  exit 1
fi

# The check runs with address-space randomisation off: the fuzzer also learns from the values
# the code compares, pointers among them, so only fixed addresses give the same inputs each run.
runner=()
if [[ $mode == check ]] && setarch "$(uname -m)" -R true 2>/dev/null; then
  runner=(setarch "$(uname -m)" -R)
fi

failed=()
for bin in "${targets[@]}"; do
  name=$(basename "$bin" _fuzz)
  seeds=()
  count=0
  for dir in "$root/fuzz/corpus/$name" "$build/seeds/$name"; do
    if [[ -d $dir ]]; then
      seeds+=("$dir")
      files=("$dir"/*)
      count=$((count + ${#files[@]}))
    fi
  done
  log=$build/fuzz-logs/$name.log
  mkdir -p "$(dirname "$log")"
  if [[ $mode == check ]]; then
    # New inputs go to a scratch folder made empty first, so each run starts from the seeds only.
    work=$build/fuzz-check/$name
    rm -rf "$work" && mkdir -p "$work"
    args=(-seed=1 -runs=$((count + mutations)) -timeout=20 -rss_limit_mb=2048)
  else
    work=$build/fuzz-corpus/$name
    mkdir -p "$work"
    args=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048)
  fi
  start=$SECONDS
  if "${runner[@]}" "$bin" "${args[@]}" -print_final_stats=1 -artifact_prefix="$crashes/$name-" "$work" "${seeds[@]}" >"$log" 2>&1; then
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz: $name held ($count seeds, ${execs:-?} runs, $((SECONDS - start)) s)"
  else
    echo "fuzz: $name FAILED ($((SECONDS - start)) s); the end of $log:"
    tail -n 40 "$log" | sed 's/^/    /'
    failed+=("$name")
  fi
done

if (( ${#failed[@]} > 0 )); then
  echo "fuzz: failed: ${failed[*]}; the inputs are in $crashes (keep each in fuzz/corpus/<target>/ once fixed)"
  exit 1
fi
