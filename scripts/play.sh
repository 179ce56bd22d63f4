#!/usr/bin/env bash
# Builds the engine and the sample game's data, then starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_TESTS=OFF -DENGINE_BENCH=OFF
cmake --build build --target adventure sample_data
cd build/bin
exec ./adventure "$@"
