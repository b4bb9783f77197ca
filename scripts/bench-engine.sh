#!/usr/bin/env bash
# Benchmarks the month builder on the shared medium and large datasets against structuredClone of the same
# built month (the baseline, measured in the same run), then prints both figures and their ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d ui/node_modules ] || (cd ui && npm ci)

report="$(mktemp --suffix=.json)"
trap 'rm -f "$report"' EXIT
(cd ui && npx vitest bench --run --root "$PWD/.." --dir "$PWD/../bench" --outputJson "$report" engine.bench)

node - "$report" <<'JS'
const report = JSON.parse(require("node:fs").readFileSync(process.argv[2], "utf8"));
console.log("\nmonth build against the structuredClone baseline (median ms per call; goal for large: build <= 3x clone)");
for (const file of report.files) {
  for (const group of file.groups) {
    const by = Object.fromEntries(group.benchmarks.map((b) => [b.name, b]));
    const build = by["buildMonth"];
    const clone = by["structuredClone baseline"];
    if (!build || !clone) continue;
    const ratio = build.median / clone.median;
    const label = group.fullName.split(" > ").pop();
    console.log(
      `${label.padEnd(16)} buildMonth ${build.median.toFixed(3)} ms  clone ${clone.median.toFixed(3)} ms  ratio ${ratio.toFixed(2)}x` +
        `  (means ${build.mean.toFixed(3)} / ${clone.mean.toFixed(3)} ms)`,
    );
  }
}
JS
