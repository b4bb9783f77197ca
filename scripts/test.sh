#!/usr/bin/env bash
# Sets up, builds and runs every test: host tests, page tests, desktop and browser end-to-end tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh

echo "== host tests"
ctest --test-dir build --output-on-failure -j "$(nproc)"

echo "== page tests"
(cd ui && npx vitest run)

for extra in scripts/test-*.sh; do
  [ -x "$extra" ] || continue
  echo "== $(basename "$extra" .sh)"
  "$extra"
done
echo "All test suites passed."
