#!/usr/bin/env bash
# Installs what is missing, builds and starts Quilldesk on the default library.
# Usage: scripts/run.sh [quilldesk arguments...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
build="${QUILLDESK_BUILD_DIR:-$top/build/release}"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)" --target quilldesk
exec "$build/src/app/quilldesk" "$@"
