// Private home folders for the program under test, and their removal once every process that
// was started with them has ended.
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

/** A fresh home folder with its .config folder. */
export function makeHome(prefix = "dovanta-e2e-") {
  const home = mkdtempSync(join(tmpdir(), prefix));
  mkdirSync(join(home, ".config"), { recursive: true });
  return home;
}

/** This process's environment with HOME and the XDG folders inside `home`. */
export function homeEnv(home, extra = {}) {
  const env = {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: join(home, ".config"),
    XDG_DATA_HOME: join(home, ".local", "share"),
    XDG_CACHE_HOME: join(home, ".cache"),
    ...extra,
  };
  delete env.USERPROFILE;
  return env;
}

/**
 * The live processes whose environment names `home`: the program, its web and network processes
 * and their sandbox, which may outlive the program for a moment and still write their caches.
 */
export function processesUsing(home) {
  const pids = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry) || Number(entry) === process.pid) continue;
    try {
      if (/^\d+ \(.*\) Z/.test(readFileSync(`/proc/${entry}/stat`, "latin1"))) continue;
      if (readFileSync(`/proc/${entry}/environ`, "latin1").includes(home)) pids.push(Number(entry));
    } catch {
      // the process ended or is not ours to read
    }
  }
  return pids;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Waits for the processes using `home` to end (killing what is left after the wait), then removes it. */
export async function removeHome(home, { timeoutMs = 20000 } = {}) {
  const deadline = Date.now() + timeoutMs;
  while (processesUsing(home).length > 0 && Date.now() < deadline) await sleep(100);
  let left = processesUsing(home);
  for (const pid of left) {
    try {
      process.kill(pid, "SIGKILL");
    } catch {
      // already gone
    }
  }
  for (let i = 0; i < 50 && left.length > 0; i++) {
    await sleep(100);
    left = processesUsing(home);
  }
  rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
}
