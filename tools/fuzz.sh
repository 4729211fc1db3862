#!/usr/bin/env bash
# Builds the loaders' libFuzzer programs with clang (address and undefined-behaviour
# checkers on) and runs each for the given number of seconds, from the seeds the data
# kit makes at build time, the inputs kept in tests/fuzz/regressions/ and the corpus
# of earlier runs.
#
#   tools/fuzz.sh [seconds] [loader...]     (default: 60 seconds, every loader)
#
# Loaders: pack png smdl ssdata wav ogg config record. A failing input, a leak
# among them (the system libraries' own leaks are listed in tests/fuzz/lsan.supp),
# is written to build-fuzz/fuzz-failures/<loader>/; keep it in
# tests/fuzz/regressions/<loader>/ so that every build replays it. A leak that
# only those libraries make is set aside in build-fuzz/fuzz-library-leaks/<loader>/.
# TALVIRA_FUZZ_BUILD_DIR chooses another build folder, CMAKE_BUILD_PARALLEL_LEVEL the
# build's jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVIRA_FUZZ_BUILD_DIR:-$root/build-fuzz}
all_loaders=(pack png smdl ssdata wav ogg config record)
usage() {
  echo "usage: tools/fuzz.sh [seconds] [loader...]   (seconds a whole number from 1; loaders: ${all_loaders[*]})" >&2
  exit 2
}
seconds=${1-60}
if [ $# -gt 0 ]; then shift; fi
# Both are checked before anything is built: a build takes minutes.
if ! [[ $seconds =~ ^[0-9]{1,9}$ ]] || [ "$((10#$seconds))" -lt 1 ]; then
  echo "fuzz: '$seconds' is not a whole number of seconds from 1" >&2
  usage
fi
seconds=$((10#$seconds))
loaders=("$@")
for loader in "${loaders[@]}"; do
  known=0
  for name in "${all_loaders[@]}"; do
    if [ "$loader" = "$name" ]; then known=1; fi
  done
  if [ $known -eq 0 ]; then
    echo "fuzz: no loader '$loader'" >&2
    usage
  fi
done
if [ ${#loaders[@]} -eq 0 ]; then
  loaders=("${all_loaders[@]}")
fi

# The project's packages, and clang with its fuzzer runtime.
"$root/tools/setup.sh" clang-14 libclang-rt-14-dev

cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DTALVIRA_FUZZ=ON -DTALVIRA_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
targets=()
for loader in "${loaders[@]}"; do targets+=("fuzz_$loader"); done
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target talvira_fuzz_seed_inputs "${targets[@]}"

# Every run's scratch folders live in one folder of this script's own, removed
# however the script ends: a run that stops on a failure leaves its folder behind.
scratch=$(mktemp -d /dev/shm/talvira_fuzz_run.XXXXXX 2>/dev/null || mktemp -d /tmp/talvira_fuzz_run.XXXXXX)
trap 'rm -rf -- "$scratch"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
export TALVIRA_FUZZ_SCRATCH=$scratch

export SDL_VIDEODRIVER=offscreen
export SDL_AUDIODRIVER=dummy
# Leaks are looked for in every loader; the system libraries' own are listed in
# the suppression file. Every allocation's stack is taken by the quick unwinder:
# unwound in full, each allocation costs a walk through the libraries' unwind
# tables, so that an input that makes the loaders allocate a block for each of
# its thousands of parts spends seconds in the unwinder alone, near the time
# limit, and would be taken for a hang of the loader. The system libraries are
# built without frame pointers, so a stack taken inside one ends at its first
# frame there: the suppression file names such leaks by the library. The list
# of suppressions used is not printed: the leak check runs after every input,
# and an input that opens an Ogg stream would print it each time. Options given
# by the caller come after ours and win.
export ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}
export LSAN_OPTIONS=suppressions=$root/tests/fuzz/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# A leak whose stacks the quick unwinder cut short inside a system library can be
# that library's own even where the suppression file names the library: a stack
# that ends in a library it called (libvorbisfile's blocks made by libvorbis)
# names only that one. Such an input is run again with every stack unwound in
# full; when the suppressions then pass over every block, the leak is the
# libraries' own: the input is kept aside in fuzz-library-leaks/<loader>/ and the
# run goes on for the time left. Any other failure ends the loader's run.
library_leak() {
  local fuzzer=$1 input=$2
  ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0 "$fuzzer" -timeout=120 "$input" > "$input.unwound.log" 2>&1
}

# Runs one loader's program for its seconds; false when an input made it fail.
fuzz_loader() {
  local loader=$1 fuzzer="$build/fuzz/fuzz_$1"
  local corpus="$build/fuzz-corpus/$loader" failures="$build/fuzz-failures/$loader"
  local set_aside="$build/fuzz-library-leaks/$loader" log="$scratch/$loader.log"
  mkdir -p "$corpus" "$failures"
  local inputs=("$corpus" "$build/fuzz-seeds/$loader")
  if [ -d "$root/tests/fuzz/regressions/$loader" ]; then inputs+=("$root/tests/fuzz/regressions/$loader"); fi
  local end=$((SECONDS + seconds))
  while [ $SECONDS -lt $end ]; do
    if "$fuzzer" -max_total_time=$((end - SECONDS)) -timeout=20 -rss_limit_mb=2048 \
        -artifact_prefix="$failures/" -print_final_stats=1 "${inputs[@]}" 2>&1 | tee "$log"; then
      return 0
    fi
    local input
    input=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
    case $(basename -- "$input") in leak-*) ;; *) return 1 ;; esac
    # Once more the same input: one of the inputs the run starts from, which leaks.
    [ ! -e "$set_aside/$(basename -- "$input")" ] || return 1
    library_leak "$fuzzer" "$input" || return 1
    mkdir -p "$set_aside"
    mv -- "$input" "$input.unwound.log" "$set_aside/"
    # The run may have added it to the corpus before its leak check.
    rm -f -- "$corpus/$(basename -- "$input" | sed 's/^leak-//')"
    echo "== $loader: $(basename -- "$input") leaks only inside the system libraries, unwound in full; kept in $set_aside, going on =="
  done
}

failed=()
for loader in "${loaders[@]}"; do
  echo "== $loader: $seconds seconds =="
  fuzz_loader "$loader" || failed+=("$loader")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failing inputs for: ${failed[*]} (in $build/fuzz-failures/); keep them in tests/fuzz/regressions/<loader>/."
  exit 1
fi
