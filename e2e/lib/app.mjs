// Starts the real program under WebKitWebDriver with a private home folder.
import { execFileSync } from "node:child_process";
import { readdirSync, readlinkSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { homeEnv, makeHome, removeHome } from "./home.mjs";
import { startDriver, waitFor } from "./webdriver.mjs";

const repo = resolve(fileURLToPath(new URL("../..", import.meta.url)));

export function programPath() {
  return resolve(repo, process.env.DOVANTA_BINARY ?? join(process.env.BUILD_DIR ?? "build", "dovanta"));
}

/**
 * Starts the program with --automation (plus `args`) in a fresh home folder and waits until the
 * page has loaded; `home` starts it on a home folder of an earlier run instead, which stop() then
 * leaves in place. Returns {session, home, stop}.
 */
export async function startApp({ args = [], home: given } = {}) {
  const home = given ?? makeHome();
  // Core X input events, so that key presses the tests send to a message box reach GTK.
  const env = homeEnv(home, { GDK_CORE_DEVICE_EVENTS: "1" });
  const driver = await startDriver({ env });
  let session;
  try {
    session = await driver.newSession({
      "webkitgtk:browserOptions": { binary: programPath(), args: ["--automation", ...args] },
    });
    await session.setTimeouts({ script: 15000 });
    await waitFor(async () => (await session.execute("return document.readyState")) === "complete", {
      what: "the page to load",
    });
  } catch (error) {
    await driver.stop();
    if (!given) await removeHome(home);
    throw error;
  }
  return {
    session,
    home,
    async stop() {
      await session.delete();
      await driver.stop();
      if (!given) await removeHome(home);
    },
  };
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

export function isRunning(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "latin1");
    return !/^\d+ \(.*\) Z/.test(stat);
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

/**
 * Starts the program, stores `dataset` through the real save command and reloads the page on the
 * month view. Returns {app, pid, mainId}.
 */
export async function startWithDataset(dataset) {
  const app = await startApp();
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
