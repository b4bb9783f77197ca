// The month grid of the large dataset in the real program while its window is resized: every week's
// row follows the days in it at once, neither drawn over by the week above nor left taller than its
// days need.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { startWithDataset } from "../lib/app.mjs";
import { fixture } from "../lib/fixtures.mjs";
import { monthRowFit, resizeWindow } from "../lib/layout.mjs";

let app;
before(async () => {
  ({ app } = await startWithDataset(fixture("large")));
});
after(async () => {
  await app?.stop();
});

// Set DOVANTA_E2E_OUT to a folder to keep a screenshot of each size.
async function keepShot(name) {
  const folder = process.env.DOVANTA_E2E_OUT;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, `month-resize-${name}.png`), await app.session.screenshot());
}

describe("month grid while the window is resized", () => {
  it("fits every week to its days at each size, straight after the resize", async () => {
    const { session } = app;
    // Wide first, then the default size, a small one, and wide again.
    const sizes = [
      [1920, 1080],
      [1280, 860],
      [1024, 700],
      [1920, 1080],
      [1280, 860],
    ];
    for (const [n, [width, height]] of sizes.entries()) {
      await resizeWindow(session, width, height);
      await keepShot(`${n}-${width}x${height}`);
      const misfits = (await monthRowFit(session)).filter((row) => row.overflow > 1 || row.slack > 1);
      assert.deepEqual(misfits, [], `at ${width} x ${height} (step ${n + 1})`);
    }
  });
});
