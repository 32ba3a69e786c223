#!/usr/bin/env bash
# Fails, listing the files, when a tracked C or C++ file differs from what
# clang-format makes of it with the root .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."

# The formatter must match the installed clang's major version: another
# version formats some constructs differently.
clang_major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
formatter="clang-format-${clang_major}"
command -v "$formatter" >/dev/null || { echo "check-format: $formatter is not installed" >&2; exit 1; }

unformatted=()
while IFS= read -r -d '' file; do
  "$formatter" --dry-run -Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done < <(git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')

if ((${#unformatted[@]})); then
  echo "check-format: these files are not formatted (run $formatter -i on them):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "check-format: every C and C++ file is formatted."
