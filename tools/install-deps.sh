#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need, skipping
# the ones already present so repeated runs stay fast.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsndfile1-dev libsmf-dev
  juce-modules-source-data
  clang clang-format-14 libclang-rt-14-dev
  ccache
  locales
  libcurl4-openssl-dev libarchive-dev libssl-dev openssl python3
  libwebkit2gtk-4.1-dev libx11-dev
  chromium xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

# The editor's page tests drive chromium from node; a node that came without
# npm gets Debian's.
if ! command -v npm >/dev/null 2>&1; then
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq nodejs npm
fi

# The page tests' npm packages, at the versions the lock file pins; installed
# again whenever the lock file differs from the one they came from.
page_tests="$(cd "$(dirname "$0")/.." && pwd)/tests/ui"
if ! cmp -s "$page_tests/package-lock.json" "$page_tests/node_modules/.installed-lock.json"; then
  (cd "$page_tests" && npm ci --no-audit --no-fund --loglevel=error &&
    cp package-lock.json node_modules/.installed-lock.json)
fi

# The number readers and writers are tested under a decimal-comma locale, which
# a host may have switched to.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  "${sudo_cmd[@]}" sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi
