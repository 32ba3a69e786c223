#!/usr/bin/env bash
# Fails when a folder includes a header from a folder it may not use. Each
# folder may include only from the folders listed for it (the floors below it
# and its own); the SDK's own folders are outside this rule. Prints the include
# graph by folder either way.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [kernel]=""
  [params]=""
  [formats]="params"
  [diagnostics]="params formats"
  [cc]="params formats"
  [banks]="params formats diagnostics"
  [engine]="kernel params formats diagnostics banks"
  [controller]="params formats diagnostics cc banks"
  [editor]="params formats diagnostics cc banks controller"
  [shell]="kernel params formats diagnostics cc banks engine controller editor"
)
sdk_folders=" base pluginterfaces public.sdk "

status=0
for folder in kernel params formats diagnostics cc banks engine controller editor shell; do
  [ -d "$folder" ] || continue
  used=$(git ls-files -- "$folder/" | grep -E '\.(c|cc|cpp|h|hpp)$' | xargs -r grep -hoE '^#include "[A-Za-z0-9_.]+/' |
    sed 's/^#include "//; s#/$##' | sort -u | grep -vx "$folder" || true)
  echo "$folder -> $(echo $used)"
  for dependency in $used; do
    [[ "$sdk_folders" == *" $dependency "* ]] && continue
    if [[ " ${allowed[$folder]} " != *" $dependency "* ]]; then
      echo "check-layers: $folder/ includes from $dependency/, which is above it or beside it" >&2
      git ls-files -- "$folder/" | xargs grep -lE "^#include \"$dependency/" | sed 's/^/  /' >&2
      status=1
    fi
  done
done
exit $status
