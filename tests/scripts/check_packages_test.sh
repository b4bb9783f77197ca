#!/usr/bin/env bash
# The package check passes on the real set-up list and names the package when one is left out.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
"$root/scripts/check-packages.py" >/dev/null

copy="$(mktemp)"
trap 'rm -f "$copy"' EXIT
sed 's/ libsimdjson-dev//' "$root/scripts/setup.sh" >"$copy"
if output="$("$root/scripts/check-packages.py" --setup "$copy" 2>&1)"; then
  echo "the check passed with libsimdjson-dev left out of the list" >&2
  exit 1
fi
grep -q "add libsimdjson-dev to its list" <<<"$output" || { echo "unexpected message: $output" >&2; exit 1; }
echo "the check names a package left out of the set-up list"
