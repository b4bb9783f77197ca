// Shared parts of the real-program benchmarks: the program and the bare baseline window, both started
// by WebKitWebDriver with --automation in a private home folder, their processes' memory, and the
// in-page keystroke timing.
import { readFileSync, readdirSync } from "node:fs";
import { loadavg } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { invokeInPage, programPath } from "../e2e/lib/app.mjs";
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

/** Starts the bare window in a fresh home and waits for its first painted frame. */
export async function startBare() {
  const home = makeHome("dovanta-bench-bare-");
  const app = await launch(barePath(), home);
  await waitFor(() => app.session.execute("return window.__paintedAt ?? null"), { what: "the bare page", timeoutMs: 60000 });
  return { ...app, home, async close() { await app.close(); await removeHome(home); } };
}

/**
 * Types `texts` one after another into the field that `find` (page script returning an element)
 * names: each value set with an `input` event (a `change` event for a select), timed in the page
 * until two animation frames later. A new key starts `paceMs` after the previous one started, or
 * at once when that one took longer. Resolves with the list of timings in ms.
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
       const times = [];
       for (const text of texts) {
         const start = performance.now();
         setValue.call(field, text);
         field.dispatchEvent(new Event(kind, { bubbles: true }));
         await frame();
         await frame();
         times.push(performance.now() - start);
         const wait = paceMs - (performance.now() - start);
         if (wait > 0) await new Promise((next) => setTimeout(next, wait));
       }
       done({ times });
     })().catch((e) => done({ error: String(e) }));`,
    [texts, paceMs],
  ).then((reply) => {
    if (reply.error) throw new Error(reply.error);
    return reply.times;
  });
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
