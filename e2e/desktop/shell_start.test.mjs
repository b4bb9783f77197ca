// Start-up failures of the real program, without a WebDriver: no display means no shell.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { programPath } from "../lib/app.mjs";

test("without a display the program ends with status 101 and says it failed to start", () => {
  const home = mkdtempSync(join(tmpdir(), "dovanta-e2e-"));
  try {
    const env = { ...process.env, HOME: home, DISPLAY: "" };
    delete env.WAYLAND_DISPLAY;
    const result = spawnSync(programPath(), [], { env, encoding: "utf8", timeout: 20000 });
    assert.equal(result.status, 101, result.stderr);
    assert.match(result.stderr, /^failed to start Dovanta: /m);
    // The shell failed before the loop ran, so the start-up hook never made the data folder.
    assert.equal(existsSync(join(home, "Documents", "Dovanta")), false);
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});
