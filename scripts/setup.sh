#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian machine (as root, or with sudo).
# Packages are installed only when missing; npm packages come from the lock files.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake ninja-build pkg-config clang libclang-rt-14-dev
  libsqlite3-dev libbrotli-dev libcurl4-openssl-dev nlohmann-json3-dev libsimdjson-dev
  libwebkit2gtk-4.1-dev libgtk-3-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth webkit2gtk-driver chromium poppler-utils fonts-liberation python3 libx11-6 libxtst6 sqlite3
)

# `--print-packages` lists the Debian packages above, one a line, for the build's package check.
if [ "${1:-}" = "--print-packages" ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

# The page build (Vite) needs Node.js 20.19 or later; Debian 12's own nodejs is 18, so it is not
# installed from here: say what is needed at once instead of failing later inside the build.
node_needed="20.19"
node_found="$(node --version 2>/dev/null | sed 's/^v//')" || node_found=""
if [ -z "$node_found" ] || ! command -v npm >/dev/null 2>&1 ||
  [ "$(printf '%s\n%s\n' "$node_needed" "$node_found" | sort -V | head -n 1)" != "$node_needed" ]; then
  echo "Node.js $node_needed or later with npm is needed (found: ${node_found:-none}); install it from your distribution's backports or the Node.js project's Debian packages, then run this again." >&2
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

for dir in ui e2e; do
  if [ -f "$dir/package-lock.json" ]; then
    stamp="$dir/node_modules/.package-lock.json"
    if [ ! -f "$stamp" ] || [ "$dir/package-lock.json" -nt "$stamp" ]; then
      (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
    fi
  fi
done
