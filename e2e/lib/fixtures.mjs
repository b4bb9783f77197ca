// The shared datasets of testdata/ (small, medium, large), as the tests seed them.
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const repoRoot = resolve(fileURLToPath(new URL("../..", import.meta.url)));

/** A fresh parse of testdata/<name>.json, so a test may change its copy freely. */
export function fixture(name) {
  return JSON.parse(readFileSync(join(repoRoot, "testdata", `${name}.json`), "utf8"));
}
