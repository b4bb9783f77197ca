// The one program on a data folder and the later starts that ask it for its window: another user
// of the machine can neither reach it nor slow it, and a start while it is closing waits for it to
// end and then runs.
import { test, afterEach } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { readdirSync, readFileSync, readlinkSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { isRunning, programWindows, startPlain, startWithDataset, typeSubtitle } from "../lib/app.mjs";
import { waitFor } from "../lib/webdriver.mjs";
import { fixture } from "../lib/fixtures.mjs";

const sql = (file, query) => execFileSync("sqlite3", [file, query], { encoding: "utf8" }).trim();
const dataDir = (home) => join(home, "Documents", "Dovanta");
const subtitleIn = (file) => sql(file, "SELECT value FROM settings WHERE key = 'subtitle'");
const openedCount = (home) =>
  (readFileSync(join(dataDir(home), "logs", "rostavo.log"), "utf8").match(/ opened\n/g) ?? []).length;
const floodScript = fileURLToPath(new URL("../lib/flood_connections.py", import.meta.url));

let started;

afterEach(async () => {
  await started?.app.stop();
  started = undefined;
});

/** The names of the Unix sockets that process `pid` listens on ("@name" for an abstract one). */
function listeningSockets(pid) {
  const inodes = new Set();
  for (const fd of readdirSync(`/proc/${pid}/fd`)) {
    try {
      const match = /^socket:\[(\d+)\]$/.exec(readlinkSync(`/proc/${pid}/fd/${fd}`));
      if (match) inodes.add(match[1]);
    } catch {
      // closed meanwhile
    }
  }
  const listening = 0x10000;
  return readFileSync("/proc/net/unix", "utf8")
    .split("\n")
    .slice(1)
    .map((line) => line.trim().split(/\s+/))
    .filter((f) => f.length >= 8 && inodes.has(f[6]) && (parseInt(f[3], 16) & listening) !== 0)
    .map((f) => f[7]);
}

test("another user's flood of connections neither reaches the program nor holds it: typing during it reaches the file", async (t) => {
  if (process.getuid() !== 0) {
    t.skip("the tests do not run as root here, so no child can become another user");
    return;
  }
  started = await startWithDataset(fixture("small"));
  const { app, pid } = started;
  const sockets = await waitFor(() => {
    const found = listeningSockets(pid).filter((name) => name.includes("dovanta"));
    return found.length > 0 ? found : null;
  }, { what: "the program's socket for later starts" });

  // Six processes of the other user connect and close as fast as they can. The script goes in as
  // text: the other user may not be able to read the checkout it lives in.
  const flood = spawn("python3", ["-c", readFileSync(floodScript, "utf8"), "6", ...sockets], { uid: 65534, gid: 65534, cwd: "/", stdio: ["ignore", "pipe", "inherit"] });
  let output = "";
  flood.stdout.on("data", (chunk) => (output += chunk));
  const floodEnded = new Promise((done) => flood.on("exit", done));
  try {
    await waitFor(() => output.startsWith("flooding\n"), { what: "the flood to start" });
    const typed = "Typed during a flood of connections";
    await typeSubtitle(app.session, typed);
    process.kill(pid, "SIGTERM");
    await waitFor(() => !isRunning(pid), { what: "the program to end", timeoutMs: 30000 });
    assert.equal(subtitleIn(join(dataDir(app.home), "rostavo.sqlite")), typed);
  } finally {
    flood.kill("SIGTERM");
    await floodEnded;
  }
  const [attempts, connected] = output.trim().split("\n").at(-1).split(" ").map(Number);
  assert.ok(attempts > 0, `the flood tried to connect (${output})`);
  assert.equal(connected, 0, "no connection of the other user reached the program");
});

test("a start while the running program is closing waits for it to end and then runs", async () => {
  started = await startWithDataset(fixture("small"));
  const { app, pid } = started;
  // A page whose saves settle only when the test says so holds the close: the window is still
  // there, but the close has begun.
  await app.session.execute(`window.__saved = new Promise((resolve) => { window.__finishSaves = resolve; });
    window.__dovantaSettle = () => { window.__closing = true; return window.__saved; };`);
  process.kill(pid, "SIGTERM");
  await waitFor(() => app.session.execute("return window.__closing === true"), { what: "the close to ask the page" });

  const next = startPlain(app.home);
  try {
    // The next start has been told that the program is closing; only then do its saves end.
    await waitFor(() => next.stderr().includes("this start waits for it to end"), {
      what: "the next start to wait for the close",
      timeoutMs: 30000,
    });
    assert.ok(isRunning(pid), "the closing program is still there while the next start waits");
    // The window goes as soon as the saves end, so this call may lose its answer on the way.
    await app.session.execute("window.__finishSaves()").catch(() => undefined);
    await waitFor(() => !isRunning(pid), { what: "the closing program to end", timeoutMs: 30000 });
    const ended = await Promise.race([
      next.ended,
      waitFor(() => openedCount(app.home) === 2, { what: "the next start to open the database", timeoutMs: 60000 }).then(() => null),
    ]);
    assert.equal(ended, null, `the next start ended instead of running: ${JSON.stringify(ended)}`);
    assert.equal(next.child.exitCode, null, "the next start runs");
    await waitFor(() => programWindows(next.child.pid).length === 1, { what: "the next start's window", timeoutMs: 30000 });
  } finally {
    next.child.kill("SIGKILL");
    await next.ended;
  }
});
