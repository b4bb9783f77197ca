// How the real program ends and starts again on one data folder: a termination signal closes it
// like the window's close button (queued saves, then the close backup; a second signal only cuts
// the wait for the page short), and a second start on the same data folder leaves the running
// program alone, also after a killed one.
import { test, afterEach } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as delay } from "node:timers/promises";
import { isRunning, programWindows, startPlain, startWithDataset, typeSubtitle, webProcessesOf } from "../lib/app.mjs";
import { makeHome, removeHome } from "../lib/home.mjs";
import { waitFor } from "../lib/webdriver.mjs";
import { fixture } from "../lib/fixtures.mjs";

const sql = (file, query) => execFileSync("sqlite3", [file, query], { encoding: "utf8" }).trim();
const dataDir = (home) => join(home, "Documents", "Dovanta");
const subtitleIn = (file) => sql(file, "SELECT value FROM settings WHERE key = 'subtitle'");

let started;

afterEach(async () => {
  await started?.app.stop();
  started = undefined;
});

test("SIGTERM right after a burst of edits: every edit reaches the file and the close backup is written", async () => {
  started = await startWithDataset(fixture("small"));
  const { app, pid } = started;
  // Each key queues a save of the whole dataset; the signal comes while they may still run.
  const typed = "Typed before the end";
  await typeSubtitle(app.session, typed);
  process.kill(pid, "SIGTERM");
  await waitFor(() => !isRunning(pid), { what: "the program to end", timeoutMs: 60000 });
  const data = dataDir(app.home);
  assert.equal(subtitleIn(join(data, "rostavo.sqlite")), typed);
  const backup = join(data, "backup", "dovanta-backup.sqlite");
  assert.equal(existsSync(backup), true, "the close backup was written");
  assert.equal(subtitleIn(backup), typed);
  assert.doesNotMatch(readFileSync(join(data, "logs", "rostavo.log"), "utf8"), /close backup failed/);
});

test("a second termination signal stops waiting for the page; the program still ends with its close backup, and the log says so", async () => {
  started = await startWithDataset(fixture("small"));
  const { app, pid } = started;
  // A page whose queue never settles holds the first signal's close for as long as it answers.
  await app.session.execute(`window.__neverSettles = new Promise(() => {});
    window.__dovantaSettle = () => { window.__closing = true; return window.__neverSettles; };`);
  process.kill(pid, "SIGINT");
  await waitFor(() => app.session.execute("return window.__closing === true"), { what: "the close to ask the page" });
  process.kill(pid, "SIGHUP");
  await waitFor(() => !isRunning(pid), { what: "the program to end", timeoutMs: 60000 });
  const data = dataDir(app.home);
  const backup = join(data, "backup", "dovanta-backup.sqlite");
  assert.equal(existsSync(backup), true, "the close backup was written");
  assert.equal(sql(backup, "SELECT count(*) FROM person"), String(fixture("small").people.length));
  assert.match(readFileSync(join(data, "logs", "rostavo.log"), "utf8"), / a second termination signal: ending without waiting for the page's saves/);
});

for (const [how, signal] of [
  ["hangs", "SIGSTOP"],
  ["is gone", "SIGKILL"],
]) {
  test(`a page whose web process ${how} no longer holds up the close; the close backup is still written`, async () => {
    started = await startWithDataset(fixture("small"));
    const { app, pid } = started;
    await app.session.execute(`window.__neverSettles = new Promise(() => {});
      window.__dovantaSettle = () => { window.__closing = true; return window.__neverSettles; };`);
    process.kill(pid, "SIGTERM");
    await waitFor(() => app.session.execute("return window.__closing === true"), { what: "the close to ask the page" });
    const [web] = webProcessesOf(pid);
    assert.ok(web, "the program's web process");
    try {
      process.kill(web, signal);
      await waitFor(() => !isRunning(pid), { what: "the program to end", timeoutMs: 60000, intervalMs: 250 });
    } finally {
      if (isRunning(web)) process.kill(web, "SIGKILL");
    }
    const backup = join(dataDir(app.home), "backup", "dovanta-backup.sqlite");
    assert.equal(existsSync(backup), true, "the close backup was written");
    assert.equal(sql(backup, "SELECT count(*) FROM person"), String(fixture("small").people.length));
  });
}

test("a second start on the same data folder leaves one window and the first window's edits in the file; after a kill the next start runs", async () => {
  started = await startWithDataset(fixture("small"));
  const { app, pid } = started;
  await typeSubtitle(app.session, "Typed in the first window");
  const second = startPlain(app.home);
  const ended = await Promise.race([second.ended, delay(60000).then(() => null)]);
  if (ended === null) {
    second.child.kill("SIGKILL");
    await second.ended;
    assert.fail("the second start kept running");
  }
  assert.deepEqual({ code: ended.code, signal: ended.signal }, { code: 0, signal: null }, ended.stderr);
  assert.equal(programWindows(pid).length, 1);
  // The first window still saves, and nothing of the second start reached the file.
  await typeSubtitle(app.session, "Typed in the first window, again");
  const file = join(dataDir(app.home), "rostavo.sqlite");
  await waitFor(() => subtitleIn(file) === "Typed in the first window, again", { what: "the first window's save" });
  const log = join(dataDir(app.home), "logs", "rostavo.log");
  const opened = () => (readFileSync(log, "utf8").match(/ opened\n/g) ?? []).length;
  assert.equal(opened(), 1);

  // A killed program leaves nothing behind that blocks the next start.
  process.kill(pid, "SIGKILL");
  await waitFor(() => !isRunning(pid), { what: "the killed program to go" });
  const next = startPlain(app.home);
  try {
    await waitFor(() => opened() === 2, { what: "the next start to open the database", timeoutMs: 60000 });
    assert.equal(next.child.exitCode, null, "the next start runs");
  } finally {
    next.child.kill("SIGKILL");
    await next.ended;
  }
});

test("the loss of the display still writes the close backup", async () => {
  // A display of this test's own, which it can take away.
  const server = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  const serverEnded = new Promise((done) => server.on("exit", done));
  let number = "";
  await waitFor(() => {
    number += server.stdio[3].read()?.toString() ?? "";
    return number.endsWith("\n");
  }, { what: "the display server" });
  const home = makeHome();
  try {
    const program = startPlain(home, { DISPLAY: `:${number.trim()}` });
    const data = dataDir(home);
    const log = join(data, "logs", "rostavo.log");
    await waitFor(() => existsSync(log) && readFileSync(log, "utf8").includes(" opened\n"), {
      what: "the database to open",
      timeoutMs: 60000,
    });
    server.kill("SIGTERM");
    await serverEnded;
    const ended = await Promise.race([program.ended, delay(60000).then(() => null)]);
    if (ended === null) program.child.kill("SIGKILL");
    assert.notEqual(ended, null, "the program ended with its display");
    assert.equal(existsSync(join(data, "backup", "dovanta-backup.sqlite")), true, "the close backup was written");
  } finally {
    server.kill("SIGKILL");
    await removeHome(home);
  }
});
