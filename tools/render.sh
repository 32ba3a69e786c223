#!/usr/bin/env bash
# The main job: builds Voradez and renders the built-in demo phrase to a WAV file.
# Extra arguments go to the renderer (run with --help to list them).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)" --target voradez-render
./build/release/tools/voradez-render "$@"
