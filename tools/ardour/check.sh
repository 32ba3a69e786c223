#!/usr/bin/env bash
# Optional check in a real host: Debian's Ardour 7 scans the installed bundle,
# then a headless session on the dummy backend loads Voradez on a MIDI track,
# lists its parameters, plays a note and reads the track's peak meter.
# Needs the bundle installed (./tools/render.sh does that) and Debian's ardour
# package (a large install, so this script asks for it rather than doing it).
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v ardour7-lua >/dev/null || { echo "Install Debian's ardour package first: apt-get install -y ardour" >&2; exit 1; }
bundle="$HOME/.vst3/Voradez.vst3"
[ -d "$bundle" ] || { echo "No bundle at $bundle: run ./tools/render.sh first" >&2; exit 1; }

LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f -v "$bundle"
session=$(mktemp -d)/voradez-probe
VELTO_ARDOUR_TOOLS="$PWD/tools/ardour" VELTO_ARDOUR_SESSION="$session" ardour7-lua tools/ardour/probe.lua
