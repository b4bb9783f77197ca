// Start-up failures of the real program, without a WebDriver: no display means no shell.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, existsSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { programPath } from "../lib/app.mjs";
import { waitFor } from "../lib/webdriver.mjs";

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

test("a termination signal closes the window like its close button: the close backup is written", async () => {
  const home = mkdtempSync(join(tmpdir(), "dovanta-e2e-"));
  try {
    const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, ".config") };
    delete env.USERPROFILE;
    const child = spawn(programPath(), [], { env, stdio: "ignore" });
    const ended = new Promise((done) => child.on("exit", (code, signal) => done({ code, signal })));
    const data = join(home, "Documents", "Dovanta");
    await waitFor(() => existsSync(join(data, "logs", "rostavo.log")) && readFileSync(join(data, "logs", "rostavo.log"), "utf8").includes(" opened\n"), {
      what: "the database to open",
      timeoutMs: 20000,
    });
    child.kill("SIGTERM");
    assert.deepEqual(await ended, { code: 0, signal: null });
    assert.equal(existsSync(join(data, "backup", "dovanta-backup.sqlite")), true);
  } finally {
    rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
  }
});
