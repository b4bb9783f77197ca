#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs the dataset reader's target for
# a bounded time (FUZZ_SECONDS, default 40) on a corpus seeded from the shared fixtures.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null; then
  echo "clang++ is not installed; fuzzing skipped"
  exit 0
fi
BUILD_DIR="${FUZZ_BUILD_DIR:-build-fuzz}"
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDOVANTA_FUZZ=ON -DDOVANTA_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" --target dataset_reader_fuzz

corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp testdata/*.json "$corpus"/
printf '%s' '[[],[],[],[],[],[],[],[],[],[],["T","S",true,"F","O"]]' >"$corpus/array-form"
printf '%s' '{"events":[{"id":1,"title":"E","bold":true,"startDate":"d","recurrence":"weekly","ruleDetail":{"weekdays":[1,1e2,-0]}}]}' >"$corpus/event"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
"$BUILD_DIR/dataset_reader_fuzz" "$corpus" -dict=tests/fuzz/dataset.dict -max_len=16384 \
  -max_total_time="${FUZZ_SECONDS:-40}" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$BUILD_DIR/" -print_final_stats=1 2>&1 | tail -n 25
