#!/usr/bin/env bash
# Benchmarks save_schedule_pdf in the real program under Xvfb: the large dataset's month sheet
# against a bare WebKitGTK view printing a static copy of the same sheet, in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
export DOVANTA_BINARY="${DOVANTA_BINARY:-$BUILD_DIR/dovanta}"
[ -x "$DOVANTA_BINARY" ] || { echo "no program at $DOVANTA_BINARY; build it first (scripts/build.sh)" >&2; exit 1; }
exec xvfb-run -a -s "-screen 0 1600x1000x24" node bench/pdf_save.bench.mjs
