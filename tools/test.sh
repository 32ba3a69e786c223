#!/usr/bin/env bash
# Builds every configuration and runs every test: the Release build (with the
# ThreadSanitizer tests), the AddressSanitizer + UndefinedBehaviorSanitizer build,
# then a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
./tools/check-format.sh
./tools/check-layers.sh

jobs=$(nproc)
# Paths below the checkout are hashed relative to it, so a clone elsewhere
# reuses what ccache kept from earlier builds.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DVELTO_SANITIZE=ON
cmake --build build/asan -j "$jobs"
ctest --test-dir build/asan --output-on-failure -j "$jobs"
# Keeps every document reader's fuzz target building and finding nothing.
./tools/fuzz.sh 20
echo "All tests passed."
