#!/usr/bin/env bash
# Builds everything and runs every test (sanitizer build and plain build), a
# short run of every fuzz target and the benchmarks once. Fails on the first
# failing step, on a fuzzing finding and on any benchmark that reports an error.
#
#   JOBS=n           parallel jobs (default: the processor count)
#   FUZZ_SECONDS=n   wall-clock seconds shared by all fuzz targets (default 120)
#   FUZZ_MIN_SECONDS=n  the least any one target runs (default 5)
#
# docs/ci.md says how long a cold run takes and how to measure it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=${JOBS:-$(nproc)}
fuzz_total=${FUZZ_SECONDS:-120}
fuzz_min=${FUZZ_MIN_SECONDS:-5}
started=$SECONDS

step() { echo "== $1 ($((SECONDS - started)) s)"; }

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=dummy

# A failing test runs up to twice more and fails the run only when it fails
# every time: the sanitizers' leak check at exit can crash on its own
# ("Tracer caught signal 11") on a loaded machine.
run_tests() {
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$@" --output-on-failure -j "$jobs" --timeout 600 --repeat until-pass:3
}

# Tests and fuzz targets: clang with AddressSanitizer and UBSan.
step "sanitizer build"
cmake -S . -B build-check -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DENGINE_SANITIZE=ON \
  -DENGINE_TESTS=ON -DENGINE_BENCH=OFF -DENGINE_LINE_TABLES=ON
cmake --build build-check -j "$jobs"

step "sanitizer build: tests"
run_tests build-check

# Every fuzz target runs, `jobs` at a time, sharing the fuzzing time.
step "fuzzing"
targets=()
for f in build-check/fuzz/fuzz_*; do
  [ -x "$f" ] && targets+=("$f")
done
if [ ${#targets[@]} -gt 0 ]; then
  per_target=$(( fuzz_total * jobs / ${#targets[@]} ))
  [ "$per_target" -ge "$fuzz_min" ] || per_target=$fuzz_min
  echo "${#targets[@]} targets, ${per_target} s each, $jobs at a time"
  fuzz_one() {
    local f=$1 seconds=$2 name corpus status=0
    name=$(basename "$f"); name=${name#fuzz_}
    corpus=$(mktemp -d)
    [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$corpus/"
    "$f" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 "$corpus" > "$corpus.log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
      echo "fuzz: $name FAILED (status $status)"; tail -n 60 "$corpus.log"
    else
      echo "fuzz: $name ok"
    fi
    rm -rf "$corpus" "$corpus.log"
    [ "$status" -eq 0 ]
  }
  export -f fuzz_one
  printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'fuzz_one "$1" "$2"' _ {} "$per_target"
fi

# Sound and movie threading tests under ThreadSanitizer: a small build of only
# those tests and the sources they run on (tests/threading/CMakeLists.txt).
step "threading tests under ThreadSanitizer"
cmake -S tests/threading -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-tsan -j "$jobs"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan -L threading --output-on-failure -j "$jobs" --timeout 600

# The plain build: the game, the sample data, the tests without sanitizers
# and the benchmarks.
step "plain build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DENGINE_TESTS=ON -DENGINE_BENCH=ON -DENGINE_LINE_TABLES=ON
cmake --build build -j "$jobs"

step "plain build: tests"
run_tests build

step "benchmarks"
if [ -x build/bin/engine_bench ]; then
  results=$(mktemp)
  xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/engine_bench --benchmark_min_time=0.01 \
    --benchmark_out="$results" --benchmark_out_format=json
  if grep -q '"error_occurred": true' "$results"; then
    echo "benchmarks reported errors:"
    grep -B 12 -A 1 '"error_occurred": true' "$results" | grep -E '"name"|"error_message"'
    rm -f "$results"
    exit 1
  fi
  rm -f "$results"
fi
step "all passed"
