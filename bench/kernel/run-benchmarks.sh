#!/usr/bin/env bash
# Builds the Release benchmarks and runs the ones behind the README's benchmark
# table, each three times (the medians are the figures).
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target bench_kernel engine_bench >/dev/null
aggregates=(--benchmark_repetitions=3 --benchmark_report_aggregates_only=true)
build/release/bench/kernel/bench_kernel --benchmark_filter='SoundingVoices|PathSpeedup|DecayBlocks' "${aggregates[@]}"
build/release/bench/engine/engine_bench --benchmark_filter='EngineOverhead' "${aggregates[@]}"
