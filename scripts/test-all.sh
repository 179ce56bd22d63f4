#!/usr/bin/env bash
# Builds everything and runs every test, a short run of each fuzz target and
# the benchmarks once.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-20}

# Tests and fuzz targets: clang with AddressSanitizer and UBSan.
cmake -S . -B build-check -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DENGINE_SANITIZE=ON -DENGINE_BENCH=OFF
cmake --build build-check -j "$jobs"

# The normal build: the game, the sample data and the benchmarks.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=dummy

for f in build-check/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f"); name=${name#fuzz_}
  corpus=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$corpus/"
  echo "fuzz: $name (${fuzz_seconds}s)"
  "$f" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=0 "$corpus" 2> "$corpus.log" \
    || { tail -n 60 "$corpus.log"; exit 1; }
  rm -rf "$corpus" "$corpus.log"
done

if [ -x build/bin/engine_bench ]; then
  build/bin/engine_bench --benchmark_min_time=0.01
fi

xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build-check --output-on-failure -j "$jobs" --timeout 600

# Sound and movie threading tests under ThreadSanitizer: a small build of only
# those tests and the sources they run on (tests/threading/CMakeLists.txt).
cmake -S tests/threading -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-tsan -j "$jobs"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan -L threading --output-on-failure -j "$jobs" --timeout 600
