#!/usr/bin/env bash
# Browser-preview tests: the built page served on loopback, driven in Debian's Chromium (headless).
# DOVANTA_UI_DIST names a built page; by default the one of the build folder, built here when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
export DOVANTA_UI_DIST="${DOVANTA_UI_DIST:-$PWD/$BUILD_DIR/ui-dist}"
export DOVANTA_SCREENSHOTS="${DOVANTA_SCREENSHOTS:-$PWD/$BUILD_DIR/e2e-browser-shots}"
if [ ! -f "$DOVANTA_UI_DIST/index.html" ]; then
  [ -d ui/node_modules ] || (cd ui && npm ci --no-audit --no-fund --loglevel=error)
  (cd ui && npm run --silent build -- --outDir "$DOVANTA_UI_DIST" --emptyOutDir --logLevel warn)
fi
exec node --test --test-concurrency=1 e2e/browser/
