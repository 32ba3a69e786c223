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
renderer="$root/build/release/tools/voradez-render"

# Help comes at once, before anything is installed or built: from the tool when
# it is built (with the preset and parameter lists), else from its usage text.
for arg in "$@"; do
  if [ "$arg" = --help ] || [ "$arg" = -h ]; then
    if [ -x "$renderer" ]; then exec "$renderer" --help; fi
    cat "$root/tools/render/usage.txt"
    echo "(Build once to see the factory presets and every parameter's values here.)"
    exit 0
  fi
done

cd "$root"
./tools/install-deps.sh

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)" --target voradez-render install-bundle

cd "$caller"
exec "$renderer" \
  --bundle "$HOME/.vst3/Voradez.vst3" --output "$root/out/voradez-demo.wav" "$@"
