// The one program on a data folder and the later starts that ask it for its window: another user
// of the machine can neither reach it, nor slow it, nor keep it from starting; a lock held by
// anything but Dovanta is named as what it is; and a start while it is closing shows that it
// waits for it to end, however long that takes, and then runs.
import { test, afterEach } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readdirSync, readFileSync, readlinkSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as delay } from "node:timers/promises";
import { fileURLToPath } from "node:url";
import { isRunning, pressEnter, programWindows, startPlain, startWithDataset, typeSubtitle } from "../lib/app.mjs";
import { makeHome, removeHome } from "../lib/home.mjs";
import { waitFor } from "../lib/webdriver.mjs";
import { fixture } from "../lib/fixtures.mjs";

const sql = (file, query) => execFileSync("sqlite3", [file, query], { encoding: "utf8" }).trim();
const dataDir = (home) => join(home, "Documents", "Dovanta");
const subtitleIn = (file) => sql(file, "SELECT value FROM settings WHERE key = 'subtitle'");
const logOf = (home) => join(dataDir(home), "logs", "rostavo.log");
const openedCount = (home) => (existsSync(logOf(home)) ? readFileSync(logOf(home), "utf8").match(/ opened\n/g) ?? [] : []).length;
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
    .map((f) => {
      // A socket bound through a descriptor of its folder: the same file as another process names it.
      const through = /^\/proc\/self\/fd\/(\d+)\/(.+)$/.exec(f[7]);
      return through ? join(readlinkSync(`/proc/${pid}/fd/${through[1]}`), through[2]) : f[7];
    });
}

/** Runs `flock -x file sleep 600` (as `uid` when given) in a process group of its own, and waits until it holds the lock. */
async function holdLockWithFlock(file, uid) {
  const ids = uid === undefined ? {} : { uid, gid: uid };
  const holder = spawn("flock", ["-x", file, "sleep", "600"], { ...ids, cwd: "/", detached: true, stdio: "ignore" });
  await waitFor(() => readFileSync("/proc/locks", "utf8").split("\n").some((line) => line.split(/\s+/)[4] === String(holder.pid)), {
    what: "flock to hold the lock",
  });
  return {
    pid: holder.pid,
    stop: () => {
      try {
        process.kill(-holder.pid, "SIGKILL");
      } catch {
        // already gone
      }
    },
  };
}

/** A home folder whose data folder holds a lock file left as an earlier version made it: mode 0644, in folders every user may enter. */
function homeWithLockFileOpenToOthers() {
  const home = makeHome();
  mkdirSync(dataDir(home), { recursive: true });
  for (const folder of [home, join(home, "Documents"), dataDir(home)]) chmodSync(folder, 0o755);
  const lockFile = join(dataDir(home), ".dovanta-lock");
  writeFileSync(lockFile, "");
  chmodSync(lockFile, 0o644);
  return { home, lockFile };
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
    await waitFor(() => !isRunning(pid), { what: "the program to end", timeoutMs: 60000 });
    assert.equal(subtitleIn(join(dataDir(app.home), "rostavo.sqlite")), typed);
  } finally {
    flood.kill("SIGTERM");
    await floodEnded;
  }
  const [attempts, connected] = output.trim().split("\n").at(-1).split(" ").map(Number);
  assert.ok(attempts > 0, `the flood tried to connect (${output})`);
  assert.equal(connected, 0, "no connection of the other user reached the program");
});

test("a start during a close that lasts longer than 30 s shows that it waits, then runs, and never says that Dovanta is running", async (t) => {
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
    // The next start has been told that the program is closing, and says so in a window of its own.
    await waitFor(() => next.stderr().includes("Dovanta is closing; this start waits for it to end.\n"), {
      what: "the next start to wait for the close",
      timeoutMs: 60000,
    });
    const toldAt = Date.now();
    const [notice] = await waitFor(() => {
      const windows = programWindows(next.child.pid);
      return windows.length === 1 ? windows : null;
    }, { what: "the waiting start's notice", timeoutMs: 60000 });
    t.diagnostic(`the notice was up ${Date.now() - toldAt} ms after the start was told (${notice.width}x${notice.height})`);
    // The close goes on past 30 s: the start keeps waiting with its notice up and says nothing more.
    while (Date.now() - toldAt < 32000) {
      assert.ok(isRunning(pid), "the closing program is still there");
      assert.equal(next.child.exitCode, null, `the next start ended: ${next.stderr()}`);
      assert.doesNotMatch(next.stderr(), /running/);
      assert.deepEqual(programWindows(next.child.pid).map((w) => w.id), [notice.id], "only the notice is shown");
      await delay(1000);
    }
    // The window goes as soon as the saves end, so this call may lose its answer on the way.
    await app.session.execute("window.__finishSaves()").catch(() => undefined);
    await waitFor(() => !isRunning(pid), { what: "the closing program to end", timeoutMs: 60000 });
    const ended = await Promise.race([
      next.ended,
      waitFor(() => openedCount(app.home) === 2, { what: "the next start to open the database", timeoutMs: 60000 }).then(() => null),
    ]);
    assert.equal(ended, null, `the next start ended instead of running: ${JSON.stringify(ended)}`);
    assert.equal(next.child.exitCode, null, "the next start runs");
    await waitFor(() => {
      const windows = programWindows(next.child.pid);
      return windows.length === 1 && windows[0].id !== notice.id;
    }, { what: "the next start's window in place of its notice", timeoutMs: 60000 });
    assert.doesNotMatch(next.stderr(), /running/);
  } finally {
    next.child.kill("SIGKILL");
    await next.ended;
  }
});

test("another user who holds the lock file an earlier version left open to others does not keep the program from starting", async (t) => {
  if (process.getuid() !== 0) {
    t.skip("the tests do not run as root here, so no process can run as another user");
    return;
  }
  const { home, lockFile } = homeWithLockFileOpenToOthers();
  const other = await holdLockWithFlock(lockFile, 65534);
  const program = startPlain(home);
  try {
    const ended = await Promise.race([
      program.ended,
      waitFor(() => openedCount(home) === 1, { what: "the program to open its database", timeoutMs: 60000 }).then(() => null),
    ]);
    assert.equal(ended, null, `the program did not start: ${JSON.stringify(ended)}`);
    await waitFor(() => programWindows(program.child.pid).length === 1, { what: "the program's window", timeoutMs: 60000 });
    const now = statSync(lockFile);
    assert.equal(now.mode & 0o777, 0o600, "the lock file is now the planner's alone");
    assert.doesNotMatch(program.stderr(), /running/);
  } finally {
    program.child.kill("SIGKILL");
    await program.ended;
    other.stop();
    await removeHome(home);
  }
});

test("a lock held by another program of the planner is named as that program, never as Dovanta running", async () => {
  const home = makeHome();
  mkdirSync(dataDir(home), { recursive: true });
  const holder = await holdLockWithFlock(join(dataDir(home), ".dovanta-lock"));
  // Core X input events, so that the key press this test sends reaches the message box.
  const program = startPlain(home, { GDK_CORE_DEVICE_EVENTS: "1" });
  try {
    const [box] = await waitFor(() => {
      const windows = programWindows(program.child.pid);
      return windows.length === 1 ? windows : null;
    }, { what: "the message box", timeoutMs: 60000 });
    const said = await waitFor(() => program.stderr().endsWith("\n") && program.stderr(), { what: "the message on standard error" });
    assert.equal(
      said,
      `Dovanta cannot start: another program, not Dovanta, holds the lock on its data folder ${dataDir(home)}: flock (process ${holder.pid}). Start Dovanta again once that program has ended.\n`,
    );
    await waitFor(() => {
      if (program.child.exitCode !== null) return true;
      pressEnter(box.id);
      return false;
    }, { what: "the message box to be answered", intervalMs: 1000, timeoutMs: 60000 });
    assert.deepEqual(await program.ended, { code: 1, signal: null, stderr: said });
    assert.equal(openedCount(home), 0, "the data folder was not opened");
  } finally {
    program.child.kill("SIGKILL");
    await program.ended;
    holder.stop();
    await removeHome(home);
  }
});
