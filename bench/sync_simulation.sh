#!/usr/bin/env bash
# Runs the multi-device sync simulation over many seeds, without faults and with each fault
# set, and reports the time of every run and the failing seeds. Reports; never fails.
# Usage: bench/sync_simulation.sh [BUILD_DIR] [SEEDS] [DEVICES] [OPS]
# (the CI runs seeds 201-220 of 5 devices and 1500 steps with every fault; this runs more)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$top/build/release}"
seeds="${2:-200}"
devices="${3:-3}"
ops="${4:-300}"
tool="$build/tools/synctool/quilldesk-synctool"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" QUILLDESK_DEFAULTS_FILE="$home/defaults.ini"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
[ -d /dev/shm ] && export TMPDIR=/dev/shm
for faults in "" torn reorder crash skew busy readonly restore remove torn,reorder,crash,skew,busy,readonly,restore,remove; do
  failed=()
  total=0
  for seed in $(seq 1 "$seeds"); do
    start=$(date +%s%N)
    if ! line=$("$tool" simulate --devices "$devices" --ops "$ops" --seed "$seed" ${faults:+--faults "$faults"}); then
      failed+=("$seed")
    fi
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    total=$((total + ms))
    echo "${faults:-none} $line"
  done
  echo "== faults ${faults:-none}: $seeds seeds, $((total / seeds)) ms per seed, failing: ${failed[*]:-none}"
done
