// buildMonth of one 31-day month on the shared medium and large datasets, against the bare baseline of
// structuredClone of that same built month, measured in the same run.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { bench, describe } from "vitest";
import { buildMonth } from "../ui/src/engine/index";
import type { Dataset } from "../ui/src/engine/index";

const MONTH = "2026-03";

for (const name of ["medium", "large"]) {
  const data: Dataset = JSON.parse(readFileSync(fileURLToPath(new URL(`../testdata/${name}.json`, import.meta.url)), "utf8"));
  const built = buildMonth(data, MONTH);

  describe(`${name} ${MONTH}`, () => {
    bench("structuredClone baseline", () => {
      structuredClone(built);
    }, { time: 2000, warmupTime: 500 });
    bench("buildMonth", () => {
      buildMonth(data, MONTH);
    }, { time: 2000, warmupTime: 500 });
  });
}
