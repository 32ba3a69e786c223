#!/usr/bin/env bash
# The main job: builds the Voradez bundle and the render tool, installs the
# bundle to ~/.vst3/ and plays the built-in demo phrase (or a MIDI file, or a
# factory preset) through the installed bundle into a WAV file, printing where
# it wrote and the peak and RMS levels.
# Extra arguments go to the renderer (run with --help to list them); relative
# paths in them are taken from where this script is called.
set -euo pipefail
caller="$PWD"
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
./tools/install-deps.sh

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)" --target voradez-render install-bundle

cd "$caller"
exec "$root/build/release/tools/voradez-render" \
  --bundle "$HOME/.vst3/Voradez.vst3" --output "$root/out/voradez-demo.wav" "$@"
