#!/usr/bin/env bash
# Desktop end-to-end tests: the real program under Xvfb, driven through WebKitWebDriver.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
export DOVANTA_BINARY="${DOVANTA_BINARY:-$BUILD_DIR/dovanta}"
if [ ! -x "$DOVANTA_BINARY" ]; then
  echo "no program at $DOVANTA_BINARY; build it first (scripts/build.sh)" >&2
  exit 1
fi
# Screenshots the tests take of the window are kept here.
export DOVANTA_E2E_OUT="${DOVANTA_E2E_OUT:-$PWD/$BUILD_DIR/e2e-desktop-shots}"
mkdir -p "$DOVANTA_E2E_OUT"
# Compositing stays on: WebDriver screenshots are snapshots from the web process and work in that
# mode, while with WEBKIT_DISABLE_COMPOSITING_MODE=1 they can wait forever on this WebKit.
exec xvfb-run -a -s "-screen 0 1600x1000x24" node --test --test-concurrency=1 e2e/desktop/
