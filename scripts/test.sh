#!/usr/bin/env bash
# Sets up, builds and runs every test: host tests, page tests, desktop and browser end-to-end tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# Every module the build asks for must come from a package that setup.sh installs.
scripts/check-packages.py

# A suite that lost its run bit would otherwise drop out of the run unnoticed.
for extra in scripts/test-*.sh; do
  [ -x "$extra" ] || { echo "$extra is not executable (git update-index --chmod=+x $extra)" >&2; exit 1; }
done

scripts/build.sh

echo "== host tests"
ctest --test-dir build --output-on-failure -j "$(nproc)"

echo "== page tests"
(cd ui && npx vitest run)

for extra in scripts/test-*.sh; do
  echo "== $(basename "$extra" .sh)"
  "$extra"
done
echo "All test suites passed."
