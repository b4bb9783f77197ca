#!/usr/bin/env bash
# Benchmarks the real program under Xvfb with the large dataset against the bare GTK + WebKitGTK
# window (build/bare-window) measured in the same run: keystroke to painted frame, start to the
# painted month grid, and memory. Runs all three, or the ones named: typing, start, memory.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
export DOVANTA_BINARY="${DOVANTA_BINARY:-$BUILD_DIR/dovanta}"
export BARE_WINDOW="${BARE_WINDOW:-$BUILD_DIR/bare-window}"
for program in "$DOVANTA_BINARY" "$BARE_WINDOW"; do
  [ -x "$program" ] || { echo "no program at $program; build it first (scripts/build.sh)" >&2; exit 1; }
done
benches=("$@")
[ ${#benches[@]} -gt 0 ] || benches=(typing start memory)
for bench in "${benches[@]}"; do
  # Wide enough for the program's window and the bare one side by side.
  xvfb-run -a -s "-screen 0 2600x1000x24" node "bench/$bench.bench.mjs"
done
