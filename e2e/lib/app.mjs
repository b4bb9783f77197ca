// Starts the real program under WebKitWebDriver with a private home folder.
import { mkdtempSync, rmSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { startDriver, waitFor } from "./webdriver.mjs";

const repo = resolve(fileURLToPath(new URL("../..", import.meta.url)));

export function programPath() {
  return resolve(repo, process.env.DOVANTA_BINARY ?? join(process.env.BUILD_DIR ?? "build", "dovanta"));
}

/**
 * Starts the program with --automation (plus `args`) in a fresh home folder and waits until the
 * page has loaded. Returns {session, home, stop}.
 */
export async function startApp({ args = [] } = {}) {
  const home = mkdtempSync(join(tmpdir(), "dovanta-e2e-"));
  mkdirSync(join(home, ".config"), { recursive: true });
  const env = {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: join(home, ".config"),
    XDG_DATA_HOME: join(home, ".local", "share"),
    XDG_CACHE_HOME: join(home, ".cache"),
  };
  delete env.USERPROFILE;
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
    rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
    throw error;
  }
  return {
    session,
    home,
    async stop() {
      await session.delete();
      await driver.stop();
      rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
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
