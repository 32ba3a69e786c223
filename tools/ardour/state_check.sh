#!/usr/bin/env bash
# Optional check in a real host: Debian's Ardour 7, headless on its dummy
# backend. A session chooses a factory preset from Voradez's program list
# (Ardour 7.3 froze here when the plug-in called back into it), changes two
# parameters, plays a note and is saved; a second run reopens it and must show
# the same settings and sound. Uses a private home folder, so the user's
# ~/.vst3 and Ardour settings are left alone.
# Needs Debian's ardour package (apt-get install -y ardour) and a built bundle.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bundle="${1:-$root/build/release/Voradez.vst3}"
command -v ardour7-lua >/dev/null || { echo "Install Debian's ardour package first: apt-get install -y ardour" >&2; exit 1; }
[ -d "$bundle" ] || { echo "No bundle at $bundle: build it first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME/.vst3" "$HOME/.config/ardour7"
cp -r "$bundle" "$HOME/.vst3/"
# Ardour trusts its scan cache only when it is newer than the module.
touch -d 2000-01-01 "$HOME/.vst3/Voradez.vst3/Contents/x86_64-linux/Voradez.so"
cat > "$HOME/.config/ardour7/config" <<CONFIG
<?xml version="1.0" encoding="UTF-8"?>
<Ardour><Config><Option name="use-vst3" value="1"/><Option name="plugin-path-vst3" value="$HOME/.vst3"/></Config></Ardour>
CONFIG
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f "$HOME/.vst3/Voradez.vst3" >/dev/null

run() {
  VELTO_ARDOUR_TOOLS="$root/tools/ardour" VELTO_ARDOUR_MODE=$1 VELTO_ARDOUR_SESSION="$work/session" timeout 120 ardour7-lua "$root/tools/ardour/state_session.lua" 2>&1 |
    grep -E '^(choosing|preset|param|sound|closed|Error)' || true
}
echo "== first run: preset, edits, save"
run save | tee "$work/save.txt"
grep -q '^closed' "$work/save.txt" || { echo "FAILED: Ardour did not finish the first run (frozen?)" >&2; exit 1; }
echo "== second run: reopen"
run reopen | tee "$work/reopen.txt"
grep -q '^closed' "$work/reopen.txt" || { echo "FAILED: Ardour did not finish reopening" >&2; exit 1; }

if diff <(grep -E '^(param|sound)' "$work/save.txt" | sed 's/ (peak.*//') \
        <(grep -E '^(param|sound)' "$work/reopen.txt" | sed 's/ (peak.*//'); then
  echo "Ardour check passed: the preset choice did not freeze, and the session reopened with its settings and sound."
else
  echo "FAILED: the reopened session differs" >&2
  exit 1
fi
