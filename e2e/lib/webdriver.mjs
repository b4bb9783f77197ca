// A small W3C WebDriver client over fetch, enough for the desktop tests.
import { spawn } from "node:child_process";
import { createServer } from "node:net";
import { setTimeout as delay } from "node:timers/promises";

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/** WebDriver's codes of the keys that are not characters. */
export const KEY = {
  Backspace: "\uE003",
  Tab: "\uE004",
  Enter: "\uE007",
  Shift: "\uE008",
  Escape: "\uE00C",
  PageDown: "\uE00F",
  End: "\uE010",
  ArrowDown: "\uE015",
};

export class WebDriverError extends Error {
  constructor(status, value) {
    super(`${value?.error ?? status}: ${value?.message ?? ""}`);
    this.error = value?.error;
  }
}

async function request(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await response.json();
  if (!response.ok) throw new WebDriverError(response.status, json.value);
  return json.value;
}

/** Starts WebKitWebDriver on a free loopback port; the process inherits `env`. */
export async function startDriver({ env = process.env, binary = "WebKitWebDriver" } = {}) {
  const port = await freePort();
  const child = spawn(binary, [`--port=${port}`, "--host=127.0.0.1"], { env, stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  child.stdout.on("data", (chunk) => (output += chunk));
  child.stderr.on("data", (chunk) => (output += chunk));
  const base = `http://127.0.0.1:${port}`;
  for (const end = Date.now() + 60000; Date.now() < end; ) {
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver ended: ${output}`);
    try {
      const status = await request(base, "GET", "/status");
      if (status.ready) return new Driver(base, child, () => output);
    } catch {
      // not listening yet
    }
    await delay(100);
  }
  child.kill();
  throw new Error(`WebKitWebDriver did not start: ${output}`);
}

export class Driver {
  constructor(base, child, output) {
    this.base = base;
    this.child = child;
    this.output = output;
  }

  async newSession(capabilities) {
    const value = await request(this.base, "POST", "/session", { capabilities: { alwaysMatch: capabilities } });
    return new Session(this.base, value.sessionId);
  }

  async stop() {
    if (this.child.exitCode !== null) return;
    const ended = new Promise((resolve) => this.child.once("exit", resolve));
    this.child.kill("SIGTERM");
    await Promise.race([ended, delay(5000)]);
    if (this.child.exitCode === null) this.child.kill("SIGKILL");
  }
}

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  call(method, path, body) {
    return request(this.base, method, `/session/${this.id}${path}`, body);
  }

  execute(script, args = []) {
    return this.call("POST", "/execute/sync", { script, args });
  }

  /** Runs `script` with a final callback argument; resolves with what the script hands it. */
  executeAsync(script, args = []) {
    return this.call("POST", "/execute/async", { script, args });
  }

  /**
   * Presses keys as the keyboard does, into whatever has the focus (WebDriver key actions, which the
   * browser turns into key events of its window): each string its characters one by one, each KEY
   * entry that key, an array a chord held down together (such as [KEY.Shift, KEY.Tab]).
   */
  async pressKeys(...keys) {
    const press = (value) => [{ type: "keyDown", value }, { type: "keyUp", value }];
    const actions = keys.flatMap((entry) =>
      Array.isArray(entry)
        ? [...entry.map((value) => ({ type: "keyDown", value })), ...[...entry].reverse().map((value) => ({ type: "keyUp", value }))]
        : [...entry].flatMap(press),
    );
    await this.call("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
  }

  url() {
    return this.call("GET", "/url");
  }

  windowRect() {
    return this.call("GET", "/window/rect");
  }

  setWindowRect(rect) {
    return this.call("POST", "/window/rect", rect);
  }

  async screenshot() {
    return Buffer.from(await this.call("GET", "/screenshot"), "base64");
  }

  setTimeouts(timeouts) {
    return this.call("POST", "/timeouts", timeouts);
  }

  async delete() {
    try {
      await this.call("DELETE", "");
    } catch {
      // the browser may already be gone
    }
  }
}

/**
 * Polls `probe` until it returns a truthy value or `timeoutMs` passes; the error names `what` and
 * the probe's last answer. The default outlasts what a loaded two-core machine takes for a step of
 * the program; a wait that covers more (a whole close, a print) says so with its own time.
 */
export async function waitFor(probe, { timeoutMs = 60000, intervalMs = 100, what = "condition" } = {}) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    try {
      last = await probe();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    await delay(intervalMs);
  }
  throw new Error(`timed out waiting for ${what} (last: ${last})`);
}
