// Shared parts of the real-program benchmarks: the program and the bare baseline window, both started
// by WebKitWebDriver with --automation in a private home folder, their processes' memory, and the
// in-page keystroke timing.
import { spawn } from "node:child_process";
import { readFileSync, readdirSync, readlinkSync } from "node:fs";
import { loadavg } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { invokeInPage, programPath, programWindows } from "../e2e/lib/app.mjs";
import { homeEnv, makeHome, processesUsing, removeHome } from "../e2e/lib/home.mjs";
import { startDriver, waitFor } from "../e2e/lib/webdriver.mjs";

export const repo = resolve(fileURLToPath(new URL("..", import.meta.url)));
export const largeText = () => readFileSync(join(repo, "testdata/large.json"), "utf8");

export function barePath() {
  return resolve(repo, process.env.BARE_WINDOW ?? join(process.env.BUILD_DIR ?? "build", "bare-window"));
}

/** The machine's load over the last minute, printed next to every figure. */
export const loadText = () => `load ${loadavg()[0].toFixed(1)}`;

/**
 * Starts `binary` with --automation under a new WebKitWebDriver session in `home`. Returns
 * {session, startedAt (wall-clock ms just before the session was asked for), close}. `close` ends the
 * session and waits until every process using the home folder has ended.
 */
export async function launch(binary, home) {
  const driver = await startDriver({ env: homeEnv(home, { GDK_CORE_DEVICE_EVENTS: "1" }) });
  const startedAt = Date.now();
  let session;
  try {
    session = await driver.newSession({ "webkitgtk:browserOptions": { binary, args: ["--automation"] } });
    await session.setTimeouts({ script: 120000 });
  } catch (error) {
    await driver.stop();
    throw error;
  }
  return {
    session,
    startedAt,
    binary: resolve(binary),
    driverPid: driver.child.pid,
    async close() {
      await session.delete();
      await driver.stop();
      // What is still running after a while (a web process that hangs on) is ended, so that the next start is clean.
      await waitFor(() => processesUsing(home).length === 0, { what: "the processes to end", timeoutMs: 20000 }).catch(() => {
        for (const pid of processesUsing(home)) process.kill(pid, "SIGKILL");
        return waitFor(() => processesUsing(home).length === 0, { what: "the processes to be ended", timeoutMs: 10000 });
      });
    },
  };
}

/** The ids of every process below `root` (the program, its web, network and sandbox processes). */
export function descendantsOf(root) {
  const children = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "latin1");
      const [state, ppid] = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      if (state === "Z") continue;
      if (!children.has(Number(ppid))) children.set(Number(ppid), []);
      children.get(Number(ppid)).push(Number(entry));
    } catch {
      // the process ended meanwhile
    }
  }
  const out = [];
  const walk = (pid) => {
    for (const child of children.get(pid) ?? []) {
      out.push(child);
      walk(child);
    }
  };
  walk(root);
  return out;
}

/** Proportional set size of every process the driver started (the program and its children), in MB. */
export function pssOf(app) {
  let kb = 0;
  const byName = {};
  const pids = descendantsOf(app.driverPid);
  for (const pid of pids) {
    try {
      const match = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "latin1"));
      const name = readFileSync(`/proc/${pid}/comm`, "latin1").trim();
      if (match) {
        kb += Number(match[1]);
        byName[name] = (byName[name] ?? 0) + Number(match[1]) / 1024;
      }
    } catch {
      // the process ended meanwhile
    }
  }
  if (pids.length === 0) throw new Error("no process of the program was found");
  const parts = Object.entries(byName)
    .sort((a, b) => b[1] - a[1])
    .map(([name, mb]) => `${name} ${mb.toFixed(0)}`)
    .join(", ");
  return { mb: kb / 1024, processes: pids.length, parts };
}

/** A home folder whose data file holds the large dataset, stored through the program's save command. */
export async function homeWithLargeDataset() {
  const home = makeHome("dovanta-bench-");
  const app = await launch(programPath(), home);
  try {
    const { session } = app;
    await waitFor(() => session.execute("return !!document.querySelector('.wizard, .rail')"), { what: "the page", timeoutMs: 60000 });
    const saved = await invokeInPage(session, "save_dataset_cmd", { data: JSON.parse(largeText()), clearMonths: true, skipBackup: true });
    if (!saved.ok) throw new Error(`the dataset was not saved: ${saved.error}`);
  } finally {
    await app.close();
  }
  return home;
}

/** Starts the program on a home made by homeWithLargeDataset and waits for the month grid. */
export async function startProgram(home, binary = programPath()) {
  const app = await launch(binary, home);
  await waitFor(() => app.session.execute("return !!document.querySelector('.month-grid')"), { what: "the month grid", timeoutMs: 60000 });
  return app;
}

/** Where the bare window stands: right of the program's 1280-pixel-wide window. */
const BARE_WINDOW_X = 1300;

/** Starts the bare window in a fresh home and waits for its first painted frame. */
export async function startBare() {
  const home = makeHome("dovanta-bench-bare-");
  const app = await launch(barePath(), home);
  await waitFor(() => app.session.execute("return window.__paintedAt ?? null"), { what: "the bare page", timeoutMs: 60000 });
  // Beside the program's window rather than over it, where the screen is wide enough
  // (scripts/bench-program.sh makes it so): neither window is ever hidden by the other.
  await app.session.setWindowRect({ x: BARE_WINDOW_X, y: 0 });
  return { ...app, home, async close() { await app.close(); await removeHome(home); } };
}

/**
 * Types `texts` one after another into the field that `find` (page script returning an element)
 * names: each value set with an `input` event (a `change` event for a select), timed in the page
 * until two animation frames later. A new key starts `paceMs` after the previous one started, or
 * at once when that one took longer. Resolves with {frames: the timings in ms, startedAt: the
 * wall-clock ms at which each key was set}.
 */
export function typeInPage(session, find, texts, paceMs) {
  return session.executeAsync(
    `const [texts, paceMs, done] = arguments;
     const field = (() => { ${find} })();
     if (!field) { done({ error: "no field" }); return; }
     const proto = Object.getPrototypeOf(field);
     const setValue = Object.getOwnPropertyDescriptor(proto, "value").set;
     const kind = field.tagName === "SELECT" ? "change" : "input";
     const frame = () => new Promise((next) => requestAnimationFrame(next));
     (async () => {
       const frames = [];
       const startedAt = [];
       for (const text of texts) {
         const start = performance.now();
         // The wall clock now, not the page's time origin plus its monotonic clock: those drift
         // apart when the system clock is adjusted, and the screen watcher reads the wall clock.
         startedAt.push(Date.now());
         setValue.call(field, text);
         field.dispatchEvent(new Event(kind, { bubbles: true }));
         await frame();
         await frame();
         frames.push(performance.now() - start);
         const wait = paceMs - (performance.now() - start);
         if (wait > 0) await new Promise((next) => setTimeout(next, wait));
       }
       done({ frames, startedAt });
     })().catch((e) => done({ error: String(e) }));`,
    [texts, paceMs],
  ).then((reply) => {
    if (reply.error) throw new Error(reply.error);
    return reply;
  });
}

const x11Helper = join(repo, "e2e", "lib", "x11_windows.py");

/** The X window of the program that `app` (from launch) started. */
function windowOf(app) {
  const pid = descendantsOf(app.driverPid).find((candidate) => {
    try {
      return readlinkSync(`/proc/${candidate}/exe`) === app.binary;
    } catch {
      return false;
    }
  });
  const [window] = pid ? programWindows(pid) : [];
  if (!window) throw new Error(`no window of ${app.binary} was found`);
  return window;
}

/**
 * Types as typeInPage does, and also times each key until the field's pixels on the X screen
 * change (the window is raised first, the caret hidden so that its blinking is no change).
 * Resolves with {frames, screen}: the in-page timings and the on-screen ones, in ms.
 */
export async function typeOnScreen(app, find, texts, paceMs) {
  const window = windowOf(app);
  const box = await app.session.execute(
    `const field = (() => { ${find} })();
     if (!document.getElementById("bench-no-caret")) {
       const style = document.createElement("style");
       style.id = "bench-no-caret";
       style.textContent = "* { caret-color: transparent !important; }";
       document.head.append(style);
     }
     const r = field.getBoundingClientRect();
     return [Math.round(r.left) + 1, Math.round(r.top) + 1, Math.round(r.width) - 2, Math.round(r.height) - 2, innerWidth, innerHeight];`,
  );
  const [x, y, width, height, innerWidth, innerHeight] = box;
  // The web view fills the window, so page and window coordinates are the same.
  if (innerWidth !== window.width || innerHeight !== window.height) {
    throw new Error(`the page (${innerWidth}x${innerHeight}) does not fill the window (${window.width}x${window.height})`);
  }
  const watcher = spawn("python3", [x11Helper, "watch", window.id, String(x), String(y), String(width), String(height)], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  let output = "";
  watcher.stdout.on("data", (chunk) => (output += chunk));
  const ended = new Promise((done, fail) => {
    watcher.on("error", fail);
    watcher.on("exit", (code) => (code === 0 ? done() : fail(new Error(`the screen watcher ended with ${code}`))));
  });
  await waitFor(() => output.startsWith("ready\n"), { what: "the screen watcher", timeoutMs: 30000, intervalMs: 20 });
  const changes = () => output.split("\n").slice(1, -1).map(Number);
  let typed;
  try {
    typed = await typeInPage(app.session, find, texts, paceMs);
    // The last key's pixels may change after its two frames; the watcher reads on until they have.
    const last = typed.startedAt[typed.startedAt.length - 1];
    await waitFor(() => changes().some((at) => at >= last), { what: "the last key on the screen", timeoutMs: 10000, intervalMs: 10 });
  } finally {
    watcher.stdin.end();
    await ended;
  }
  const seen = changes();
  const screen = typed.startedAt.map((start) => seen.find((at) => at >= start) - start);
  return { frames: typed.frames, screen };
}

/** Successive texts of a word typed key by key after `prefix`. */
export function keystrokes(prefix, count, offset = 0) {
  const letters = "abcdefghijklmnopqrstuvwxyz ";
  const out = [];
  let text = prefix;
  for (let i = 0; i < count; i++) {
    text += letters[(offset + i) % letters.length];
    if (text.length > prefix.length + 24) text = prefix;
    out.push(text);
  }
  return out;
}

/** Waits until every save the page has queued has settled. */
export function settle(session) {
  return session.executeAsync("const done = arguments[0]; window.__dovantaSettle().then(() => done(true), () => done(false));");
}

export const fmt = (ms) => ms.toFixed(1).padStart(7);
