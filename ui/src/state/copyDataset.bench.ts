// The copy that every edit makes, against the two general-purpose copies, on the large fixture.
import { readFileSync } from "node:fs";
import { bench, describe } from "vitest";
import type { Dataset } from "../engine/types";
import { copyDataset } from "./copyDataset";

const large = JSON.parse(readFileSync(new URL("../../../testdata/large.json", import.meta.url), "utf8")) as Dataset;

describe("copy of the large dataset", () => {
  bench("copyDataset", () => {
    copyDataset(large);
  });
  bench("structuredClone (baseline)", () => {
    structuredClone(large);
  });
  bench("JSON round trip (baseline)", () => {
    JSON.parse(JSON.stringify(large));
  });
});
