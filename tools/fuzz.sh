#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while against a
# working copy of its seed corpus. Fails when any target finds a crash, a
# sanitizer report or a hang.
#   tools/fuzz.sh [seconds-per-target [target...]]   (default 20, every target)
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh

seconds=${1:-20}
build=build/fuzz
targets=(state_json bridge_message cc_map_json pad_overrides_json base64_decode bank_json decode_wav)
if (($# > 1)); then targets=("${@:2}"); fi

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELTO_FUZZ=ON -DVELTO_BUILD_TESTS=OFF -DVELTO_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)" --target velto_fuzz_all

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target/"
  dict="$build/dict/$target.dict"
  mkdir -p "$corpus" "$artifacts" "$build/dict"
  cp -n tools/fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
  # Every JSON reader also gets the general JSON tokens.
  if [ "$target" = base64_decode ] || [ "$target" = decode_wav ]; then
    cp tools/fuzz/dict/"$target".dict "$dict"
  else
    cat tools/fuzz/dict/json.dict tools/fuzz/dict/"$target".dict >"$dict"
  fi
  echo "== $target: ${seconds}s"
  if ! "$build/tools/fuzz/velto_fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -dict="$dict" -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" \
      >"$build/$target.log" 2>&1; then
    failed+=("$target")
    tail -n 40 "$build/$target.log"
  fi
  grep -E "^stat::number_of_executed_units|^Done" "$build/$target.log" || true
done

if ((${#failed[@]})); then
  echo "Fuzzing found faults in: ${failed[*]} (inputs under $build/artifacts)"
  exit 1
fi
echo "Fuzzing found nothing."
