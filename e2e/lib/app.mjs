// Starts the real program under WebKitWebDriver with a private home folder.
import { execFileSync, spawn } from "node:child_process";
import { readdirSync, readlinkSync, readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { homeEnv, makeHome, removeHome } from "./home.mjs";
import { startDriver, waitFor } from "./webdriver.mjs";

const repo = resolve(fileURLToPath(new URL("../..", import.meta.url)));

export function programPath() {
  return resolve(repo, process.env.DOVANTA_BINARY ?? join(process.env.BUILD_DIR ?? "build", "dovanta"));
}

/**
 * Starts the program with --automation (plus `args`, and `env` added to its environment) in a fresh
 * home folder, or in `home` (which then stays), and waits until the page has loaded. `driverBinary`
 * runs WebKitWebDriver some other way (in a mount namespace of the test's, say). Returns
 * {session, home, stop}.
 */
export async function startApp({ args = [], home: given, env: extraEnv = {}, driverBinary } = {}) {
  const home = given ?? makeHome();
  const dropHome = given ? async () => {} : () => removeHome(home);
  // Core X input events, so that key presses the tests send to a message box reach GTK.
  const env = homeEnv(home, { GDK_CORE_DEVICE_EVENTS: "1", ...extraEnv });
  const driver = await startDriver({ env, ...(driverBinary ? { binary: driverBinary } : {}) });
  let session;
  try {
    session = await driver.newSession({
      "webkitgtk:browserOptions": { binary: programPath(), args: ["--automation", ...args] },
    });
    await session.setTimeouts({ script: 60000 });
    await waitFor(async () => (await session.execute("return document.readyState")) === "complete", {
      what: "the page to load",
    });
  } catch (error) {
    await driver.stop();
    await dropHome();
    throw error;
  }
  return {
    session,
    home,
    async stop() {
      await session.delete();
      await driver.stop();
      await dropHome();
    },
  };
}

/**
 * Closes the program's window once from its title bar, as the planner does, waits for the program
 * to end by itself and stops its driver (a given home folder stays).
 */
export async function closeFromTitleBar(app) {
  const pid = await waitFor(() => programPid(app.home), { what: "the program's process" });
  const [main] = await waitFor(() => {
    const windows = programWindows(pid);
    return windows.length === 1 ? windows : null;
  }, { what: "the main window" });
  closeWindow(main.id);
  await waitFor(() => !isRunning(pid), { what: "the program to end after one close", intervalMs: 250, timeoutMs: 120000 });
  await app.stop();
}

/** Calls the page bridge and reports {ok, value} or {ok: false, error} instead of throwing. */
export function invokeInPage(session, command, args) {
  return session.executeAsync(
    `const [command, args, done] = arguments;
     window.__DOVANTA_IPC__.invoke(command, args).then(
       (value) => done({ ok: true, value }),
       (error) => done({ ok: false, error, type: typeof error }));`,
    [command, args],
  );
}

/**
 * The environment that gives the program a slow disk: each sync of its data file (and journal)
 * waits `ms` milliseconds first (an LD_PRELOAD library the test build makes beside the program).
 */
export function slowDataFileEnv(ms = 100) {
  return {
    LD_PRELOAD: join(dirname(programPath()), "libdovanta_slow_sync.so"),
    DOVANTA_SLOW_SYNC_PATH: "rostavo.sqlite",
    DOVANTA_SLOW_SYNC_MS: String(ms),
  };
}

/** The id of the running program whose home folder is `home` (read from /proc), or null. */
export function programPid(home) {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readlinkSync(`/proc/${entry}/exe`) !== programPath()) continue;
      const environ = readFileSync(`/proc/${entry}/environ`, "latin1").split("\0");
      if (environ.includes(`HOME=${home}`)) return Number(entry);
    } catch {
      // the process ended or is not ours to read
    }
  }
  return null;
}

/** The ids of the web processes (WebKitWebProcess, inside their sandbox) that the program `pid` started. */
export function webProcessesOf(pid) {
  const parents = new Map();
  const names = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "latin1");
      const close = stat.lastIndexOf(")");
      names.set(Number(entry), stat.slice(stat.indexOf("(") + 1, close));
      parents.set(Number(entry), Number(stat.slice(close + 2).split(" ")[1]));
    } catch {
      // the process ended
    }
  }
  const descends = (child) => {
    for (let at = parents.get(child); at !== undefined && at > 1; at = parents.get(at)) if (at === pid) return true;
    return false;
  };
  return [...names].filter(([id, name]) => name.startsWith("WebKitWebProces") && descends(id)).map(([id]) => id);
}

/**
 * Whether the process `pid` still runs: a thread of it that has not ended yet (a killed program whose
 * thread still finishes a sync, say) still holds its files and its lock.
 */
export function isRunning(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "latin1");
    return !/^\d+ \(.*\) Z/.test(stat) || readdirSync(`/proc/${pid}/task`).length > 1;
  } catch {
    return false;
  }
}

const x11Helper = fileURLToPath(new URL("./x11_windows.py", import.meta.url));

/** The program's visible top-level windows: [{id, width, height, title}]. */
export function programWindows(pid) {
  const out = execFileSync("python3", [x11Helper, "list", String(pid)], { encoding: "utf8" });
  return out
    .split("\n")
    .filter(Boolean)
    .map((line) => {
      const [id, size, ...title] = line.split(" ");
      const [width, height] = size.split("x").map(Number);
      return { id, width, height, title: title.join(" ") };
    });
}

/** Closes a window as the title bar's close button would (WM_DELETE_WINDOW). */
export function closeWindow(id) {
  execFileSync("python3", [x11Helper, "close", id]);
}

/** Presses the Down arrow key in a window. */
export function pressDown(id) {
  execFileSync("python3", [x11Helper, "down", id]);
}

/** Presses Return in a window (its default button answers). */
export function pressEnter(id) {
  execFileSync("python3", [x11Helper, "enter", id]);
}

/** Presses Alt with a letter in a window (a button's mnemonic answers). */
export function pressAlt(id, letter) {
  execFileSync("python3", [x11Helper, "alt", id, letter]);
}

/** Waits for the one window of the program besides the main one (a question, a message box or a chooser). */
export async function otherWindow(pid, mainId, { what = "a second window", timeoutMs = 60000 } = {}) {
  const [window] = await waitFor(() => {
    const others = programWindows(pid).filter((w) => w.id !== mainId);
    return others.length === 1 ? others : null;
  }, { what, timeoutMs });
  return window;
}

/**
 * Answers a window with Return (its default button) or its close button, again each second until
 * it has gone: an event sent before the window takes input is lost, and a loaded machine may map a
 * window well before it takes any.
 */
export async function answerWindow(pid, windowId, { by = "enter", what = "the window to go" } = {}) {
  await waitFor(() => {
    if (!programWindows(pid).some((w) => w.id === windowId)) return true;
    execFileSync("python3", [x11Helper, by === "enter" ? "enter" : "close", windowId]);
    return false;
  }, { what, intervalMs: 1000, timeoutMs: 60000 });
}

/**
 * Makes the page count the answers its questions (window.confirm) get, so a test can wait until the
 * page has read an answer rather than for a fixed time. Returns a function that waits for the
 * `n`th answer and then for every save the page queued after it.
 */
export async function countQuestionAnswers(session) {
  await session.execute(`
    if (!window.__answersCounted) {
      const ask = window.confirm;
      window.__answers = [];
      window.confirm = (...args) => Promise.resolve(ask(...args)).then((answer) => {
        window.__answers.push(answer);
        return answer;
      });
      window.__answersCounted = true;
    }`);
  return async (n) => {
    await waitFor(async () => (await session.execute("return window.__answers.length")) >= n, { what: `answer ${n} to reach the page` });
    await pageSettled(session);
  };
}

/** Reloads the page on the view `hash` and waits until the reloaded page shows `ready` (a selector). */
export async function reloadOnView(session, hash, ready) {
  await session.execute(`window.__beforeReload = true; location.hash = '${hash}'; location.reload()`);
  await waitFor(() => session.execute(`return !window.__beforeReload && !!document.querySelector('${ready}')`), {
    what: `the page on ${hash}`,
    timeoutMs: 60000,
  });
}

const LABELLED_INPUT = `const input = [...document.querySelectorAll(within + " label.field")]
  .find((l) => l.firstChild.textContent === label).querySelector("input");`;

/**
 * Types `text` into the text box labelled `label` (inside the elements `within` selects, or
 * anywhere) key by key, each key in a task of its own as a quick typist's keys come, then runs the
 * script `then` in the task of the last key. Resolves once that has run. `from`: how much of `text`
 * the box holds already (the keys then go on after it).
 */
export async function typeKeyByKey(session, { within = "", label, text, then = "", from = 0 }) {
  await session.executeAsync(
    `const [within, label, text, from, done] = arguments;
     ${LABELLED_INPUT}
     const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
     (async () => {
       for (let n = from + 1; n <= text.length; n++) {
         setValue.call(input, text.slice(0, n));
         input.dispatchEvent(new Event("input", { bubbles: true }));
         await new Promise((resolve) => setTimeout(resolve, 0));
       }
       ${then}
     })().then(() => done(true));`,
    [within, label, text, from],
  );
}

/** What the text box labelled `label` (inside `within`) shows. */
export function fieldValue(session, { within = "", label }) {
  return session.execute(`const [within, label] = arguments; ${LABELLED_INPUT} return input.value;`, [within, label]);
}

/** The saving status the page shows while its newest data is not in the file. */
export const UNSAVED = "Your latest changes are not saved yet. Dovanta keeps trying to save them.";

/** The text of the page's saving status while it is shown, else null. */
export function unsavedNotice(session) {
  return session.execute(`const notice = document.querySelector(".unsaved-notice"); return notice && !notice.hidden ? notice.textContent : null`);
}

/** Resolves once every save the page has queued has settled. */
export async function pageSettled(session) {
  await session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const settle = window.__dovantaSettle;
    (settle ? settle() : Promise.resolve()).then(() => setTimeout(() => done(true), 0));`);
}

/**
 * Starts the program (with `options` as startApp takes them), stores `dataset` through the real save
 * command and reloads the page on the month view. Returns {app, pid, mainId}.
 */
export async function startWithDataset(dataset, options = {}) {
  const app = await startApp(options);
  const pid = await waitFor(() => programPid(app.home), { what: "the program's process", timeoutMs: 60000 });
  const [{ id: mainId }] = await waitFor(() => {
    const windows = programWindows(pid);
    return windows.length === 1 ? windows : null;
  }, { what: "the main window", timeoutMs: 60000 });
  const { session } = app;
  await waitFor(() => session.execute("return !!document.querySelector('.wizard, .rail')"), { what: "the page", timeoutMs: 60000 });
  const saved = await invokeInPage(session, "save_dataset_cmd", { data: dataset, clearMonths: true, skipBackup: true });
  if (!saved.ok) throw new Error(`the dataset was not saved: ${saved.error}`);
  await session.execute("window.location.hash = '#/month'; window.location.reload();");
  await waitFor(() => session.execute("return !!document.querySelector('.month-grid')"), { what: "the month view", timeoutMs: 60000 });
  return { app, pid, mainId };
}

/** Clicks the left button at (x, y) of a window, as a pointer would (XTest). */
export function clickAt(id, x, y) {
  execFileSync("python3", [x11Helper, "click", id, String(Math.round(x)), String(Math.round(y))]);
}

/** The colour at (x, y) of a window as "rrggbb". */
export function pixelAt(id, x, y) {
  return execFileSync("python3", [x11Helper, "pixel", id, String(Math.round(x)), String(Math.round(y))], { encoding: "utf8" }).trim();
}

/** The distinct colours of a rectangle {x, y, width, height} of a window, as "rrggbb", most frequent first. */
export function coloursIn(id, { x, y, width, height }) {
  const args = [x, y, width, height].map((n) => String(Math.round(n)));
  return execFileSync("python3", [x11Helper, "colours", id, ...args], { encoding: "utf8" }).trim().split(" ");
}

/**
 * Starts the program without a driver in `home`: {child, ended, stderr}, `ended` resolving with
 * {code, signal, stderr}, `stderr()` what it has written there so far.
 */
export function startPlain(home, extraEnv = {}) {
  const child = spawn(programPath(), [], { env: homeEnv(home, extraEnv), stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const ended = new Promise((done) => child.on("exit", (code, signal) => done({ code, signal, stderr })));
  return { child, ended, stderr: () => stderr };
}

/** Types `text` into the settings screen's Subtitle key by key, each key in a task of its own. */
export async function typeSubtitle(session, text) {
  if (!(await session.execute("return !!document.querySelector('#backups')"))) {
    await session.execute("window.__beforeReload = true; location.hash = '#/settings'; location.reload()");
    await waitFor(() => session.execute("return !window.__beforeReload && !!document.querySelector('#backups')"), {
      what: "the settings screen",
      timeoutMs: 60000,
    });
  }
  await typeKeyByKey(session, { label: "Subtitle", text });
}
