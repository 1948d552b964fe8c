#!/usr/bin/env bash
# Whole-program runs on a library of generated documents (default 100 000): the JSON import
# that makes it, opening it with --dump-state, one two-page text invoice imported into it,
# and the JSON export against sqlite3 -json over the same store. Prints the wall time and the
# peak resident memory of each run. Reports; never fails.
# Usage: bench/large_library.sh [BUILD_DIR] [DOCUMENTS]
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$top/build/release}"
documents="${2:-100000}"
program="$build/src/app/quilldesk"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
export QUILLDESK_DEFAULTS_FILE="$home/defaults.ini" QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
library="$home/Large.quilldesk"

# name, then the command: "<name>: <seconds> s, <peak> MB" and the command's exit code.
measure() {
  local name=$1
  shift
  /usr/bin/time -f "%e %M" -o "$home/time" "$@" > "$home/out" 2> "$home/err"
  local code=$?
  read -r seconds kilobytes < "$home/time"
  echo "$name: $seconds s, $((kilobytes / 1024)) MB peak, exit $code, $(head -c 200 "$home/out" | head -1)"
}

# A two-page invoice with a text layer, written by hand so no tool is needed.
python3 - "$home/invoice.pdf" <<'PY'
import sys
lines = [["Harbour Office Supplies Ltd", "Invoice 4711", "Date 2024-03-15", "Paper A4 500 sheets 11.90 EUR"],
         ["Net 10.00 EUR", "VAT 19% 1.90 EUR", "Total 11.90 EUR", "IBAN DE89370400440532013000"]]
objects = ["<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>"]
for page, texts in enumerate(lines):
    stream = "BT /F1 12 Tf 72 720 Td " + " ".join("(%s) Tj 0 -18 Td" % t for t in texts) + " ET"
    objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 7 0 R >> >> "
                   "/Contents %d 0 R >>" % (4 + 2 * page))
    objects.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(stream), stream))
objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
out, offsets = b"%PDF-1.4\n", []
for number, body in enumerate(objects, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n%s\nendobj\n" % (number, body.encode())
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open(sys.argv[1], "wb").write(out)
PY

measure "generate $documents documents as JSON" "$build/bench/write_generated_json" "$documents" "$home/documents.json"
measure "JSON import of $documents documents" "$program" import --library "$library" --type json "$home/documents.json"
measure "--open --dump-state --quit" "$program" --open "$library" --dump-state --quit
measure "one two-page text invoice imported" "$program" import --library "$library" "$home/invoice.pdf"
measure "pdftotext of the same invoice" pdftotext "$home/invoice.pdf" -
measure "export --format json" "$program" export --library "$library" --format json
store=$(find "$home" -name '*.sqlite' | head -1)
measure "sqlite3 -json over the same rows" sqlite3 -json "$store" \
  'SELECT * FROM "DocumentSchema" LEFT JOIN "DocumentSchema_large" USING ("qd_row")'
