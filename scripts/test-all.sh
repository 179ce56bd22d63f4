#!/usr/bin/env bash
# Builds everything and runs every test (sanitizer build and plain build), a
# short run of every fuzz target and the benchmarks once. Fails on the first
# failing step, on a fuzzing finding, on a test that timed out and on any
# benchmark that reports an error. At the end it prints every step's processor
# time and the tests that passed only on a retry.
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

report=$(mktemp -d)
trap 'summary' EXIT

# Every step's processor time (user and system, of this shell's finished
# children) goes into the log and the summary at the end: the machine may be
# shared, so wall-clock times alone mislead. `times` runs in this shell: in a
# subshell it would count only the subshell's children.
mark_cpu() { times > "$report/times"; }
marked_cpu() { awk 'NR == 2 { split($0, t, /[ms ]+/); print t[1] * 60 + t[2], t[3] * 60 + t[4] }' "$report/times"; }
step_name="" step_started=0 step_cpu="0 0"
end_step() {
  [ -n "$step_name" ] || return 0
  mark_cpu
  local now; now=$(marked_cpu)
  awk -v name="$step_name" -v wall=$((SECONDS - step_started)) -v before="$step_cpu" -v now="$now" 'BEGIN {
    split(before, b, " "); split(now, n, " "); user = n[1] - b[1]; sys = n[2] - b[2]
    printf "%-42s %6.0f s processor (user %.0f, system %.0f), %5d s wall\n", name ":", user + sys, user, sys, wall }' \
    | tee -a "$report/steps"
}
step() {
  end_step
  echo "== $1 ($((SECONDS - started)) s)"
  mark_cpu
  step_name=$1 step_started=$SECONDS step_cpu=$(marked_cpu)
}
summary() {
  local status=$?
  end_step
  echo "== processor time per step"
  cat "$report/steps" 2>/dev/null || true
  echo "== tests that passed only on a retry (each is a fault to fix)"
  if [ -s "$report/retried" ]; then cat "$report/retried"; else echo "none"; fi
  if [ -s "$report/hung" ]; then echo "== tests that hung (a hang fails the run, whatever a retry did)"; cat "$report/hung"; fi
  rm -rf "$report"
  exit "$status"
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The sanitizer build's tests, the threading tests and the benchmarks play
# through SDL's dummy driver, a real SDL output. The plain build's tests run
# with a driver name SDL lacks, so SDL opens nothing and the engine falls back
# to its null audio device, as on a machine without sound. A test that checks
# which device opened reads ONDREL_EXPECT_AUDIO_DEVICE: "sdl" or "null".
export SDL_AUDIODRIVER=dummy
no_audio_driver=no-such-audio-driver

# A failing test runs once more and the run goes on when the second run
# passes, but such a test is listed at the end of the run as a fault to fix.
# A test that timed out fails the run even when its second run passed.
run_tests() {
  local build=$1 label=$2 log="$report/ctest.log" status=0
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 --repeat until-pass:2 2>&1 \
    | tee "$log" || status=$?
  awk -v label="$label" -v retried="$report/retried" -v hung="$report/hung" '
    / Test +#[0-9]+: / {
      name = $0; sub(/^.* Test +#[0-9]+: /, "", name); sub(/ .*$/, "", name)
      if ($0 ~ /\*\*\*/) {
        result = $0; sub(/^.*\*\*\*/, "", result); sub(/ +[0-9.]+ sec.*$/, "", result)
        if (name in failed) failed[name] = failed[name] ", " result; else failed[name] = result
        if (result ~ /Timeout/ && !(name in timedOut)) { timedOut[name] = 1; print label ": " name >> hung }
      } else if ((name in failed) && !(name in timedOut) && / Passed /) {
        print label ": " name " (first: " failed[name] ")" >> retried
      }
    }' "$log"
  [ "$status" -eq 0 ] && ! grep -q "^$label: " "$report/hung" 2>/dev/null
}

# Tests and fuzz targets: clang with AddressSanitizer and UBSan.
step "sanitizer build"
cmake -S . -B build-check -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DENGINE_SANITIZE=ON \
  -DENGINE_TESTS=ON -DENGINE_BENCH=OFF -DENGINE_LINE_TABLES=ON
cmake --build build-check -j "$jobs"

step "sanitizer build: tests"
ONDREL_EXPECT_AUDIO_DEVICE=sdl run_tests build-check "sanitizer build"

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

# The benchmarks run once, only to catch errors, beside the plain build's
# tests: one program on one processor, they fill what the last long tests
# leave idle. Their display starts from another number than the tests' so the
# two never take the same one.
step "plain build: tests (no audio driver) and benchmarks"
bench=""
if [ -x build/bin/engine_bench ]; then
  xvfb-run -a -n 150 -s "-screen 0 1280x1024x24" build/bin/engine_bench --benchmark_min_time=0.01 \
    --benchmark_out="$report/bench.json" --benchmark_out_format=json > "$report/bench.log" 2>&1 &
  bench=$!
fi
# The sanitizer build's test times order the plain build's tests, longest
# first, so that no long test starts last.
mkdir -p build/Testing/Temporary
cp build-check/Testing/Temporary/CTestCostData.txt build/Testing/Temporary/ 2>/dev/null || true
# The plain build's test processes share one shader cache for the run: the
# software rasteriser then compiles each shader once, not once per test. The
# test programs keep the cache off by default: under the leak check no driver
# thread may be running at exit, and the sanitizer build's tests keep it so.
tests=0
SDL_AUDIODRIVER=$no_audio_driver ONDREL_EXPECT_AUDIO_DEVICE=null \
  MESA_SHADER_CACHE_DISABLE=false MESA_SHADER_CACHE_DIR="$report/shader-cache" \
  run_tests build "plain build" || tests=$?
if [ -n "$bench" ]; then
  benchmarks=0
  wait "$bench" || benchmarks=$?
  if [ "$benchmarks" -ne 0 ]; then
    echo "benchmarks failed (status $benchmarks):"; tail -n 60 "$report/bench.log"; exit 1
  fi
  if grep -q '"error_occurred": true' "$report/bench.json"; then
    echo "benchmarks reported errors:"
    grep -B 12 -A 1 '"error_occurred": true' "$report/bench.json" | grep -E '"name"|"error_message"'
    exit 1
  fi
fi
[ "$tests" -eq 0 ]
end_step
step_name=""
echo "== all passed ($((SECONDS - started)) s)"
