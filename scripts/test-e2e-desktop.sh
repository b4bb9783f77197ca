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
# Without compositing the window paints into the X server, so screenshots show the page.
export WEBKIT_DISABLE_COMPOSITING_MODE=1
exec xvfb-run -a -s "-screen 0 1600x1000x24" node --test --test-concurrency=1 e2e/desktop/
