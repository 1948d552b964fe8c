#!/bin/sh
# Installs the build into a temporary prefix and checks what the desktop reads from it: both
# desktop entries valid, the library package type mapped to "*.quilldesk", the bus service.
set -eu
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
for entry in org.quilldesk.Quilldesk.desktop org.quilldesk.Quilldesk.Share.desktop; do
  desktop-file-validate "$prefix/share/applications/$entry"
done
grep -q '^DBusActivatable=true' "$prefix/share/applications/org.quilldesk.Quilldesk.desktop"
grep -q '^NoDisplay=true' "$prefix/share/applications/org.quilldesk.Quilldesk.Share.desktop"
if grep -q 'x-scheme-handler/http' "$prefix/share/applications/org.quilldesk.Quilldesk.Share.desktop"; then
  echo "the share entry must not handle web links" >&2
  exit 1
fi
update-mime-database "$prefix/share/mime" 2> /dev/null
grep -q '^50:application/x-quilldesk-library:\*\.quilldesk$' "$prefix/share/mime/globs2"
grep -q 'de.pentrel.ledra.library' "$prefix/share/mime/application/x-quilldesk-library.xml"
grep -q "^Exec=$prefix/bin/quilldesk\|^Exec=.*/bin/quilldesk --no-activate" "$prefix/share/dbus-1/services/org.quilldesk.Quilldesk.service"
echo "installed files are valid"
