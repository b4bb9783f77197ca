#!/usr/bin/env bash
# Benchmarks one text-field update on the large dataset until the month view has painted, in Chromium,
# against the same-run baseline of JSON.stringify plus the same grid built by innerHTML.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d ui/node_modules ] || (cd ui && npm ci --no-audit --no-fund --loglevel=error)
exec node bench/month_view_update.bench.mjs
