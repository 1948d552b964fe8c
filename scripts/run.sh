#!/usr/bin/env bash
# Installs what is missing, builds and starts Quilldesk on the default library.
# Usage: scripts/run.sh [quilldesk arguments...]
# Without arguments it opens "Quilldesk Library.quilldesk" in the documents folder, made first
# when it is not there; with arguments they go to quilldesk as they are.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
build="${QUILLDESK_BUILD_DIR:-$top/build/release}"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)" --target quilldesk
quilldesk="$build/src/app/quilldesk"
if [ "$#" -gt 0 ]; then
  exec "$quilldesk" "$@"
fi

# xdg-user-dir answers the home folder itself when no documents folder is configured.
documents=$(xdg-user-dir DOCUMENTS 2>/dev/null || true)
if [ -z "$documents" ] || [ "$documents" = "$HOME" ]; then
  documents="$HOME/Documents"
fi
library="$documents/Quilldesk Library.quilldesk"
if [ ! -e "$library" ]; then
  mkdir -p "$documents"
  # Listing the watched folders of a library that is not there yet makes it empty, with the
  # currency and tax rates of the user's region.
  "$quilldesk" watch --library "$library" --list >/dev/null
fi
exec "$quilldesk" "$library"
