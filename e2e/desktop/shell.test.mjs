// The real program under Xvfb, driven through WebKitWebDriver: window, page, policy and bridge.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { startApp, invokeInPage } from "../lib/app.mjs";
import { waitFor } from "../lib/webdriver.mjs";
import { fixture } from "../lib/fixtures.mjs";

let app;

before(async () => {
  app = await startApp();
});

after(async () => {
  await app?.stop();
});

test("the window shows the embedded page, which opens the schedule through the bridge", async () => {
  const { session } = app;
  assert.match(await session.url(), /^dovanta:\/\/localhost\/index\.html(#.*)?$/);
  // The opening card stands until init_app answers; on a first start the page then goes on to
  // the setup wizard, which takes init_app, load_state and list_backups round trips.
  const shown = await waitFor(
    () => session.execute(`return document.querySelector(".wizard") ? "wizard" : document.querySelector("h1")?.textContent`),
    { what: "the page to open the schedule" },
  );
  assert.ok(["wizard", "Opening the schedule…"].includes(shown), shown);
  await waitFor(() => session.execute(`return !!document.querySelector(".wizard")`), { what: "the setup wizard" });
  // The style sheet and the module script came through the asset protocol.
  assert.equal(await session.execute("return document.styleSheets.length > 0"), true);
});

test("init_app round-trips through the bridge with the data folder under Documents", async () => {
  const reply = await invokeInPage(app.session, "init_app", {});
  assert.deepEqual(reply, {
    ok: true,
    value: { dataDir: join(app.home, "Documents", "Dovanta"), corrupt: false, closeBackup: null, error: null, offerCloseBackup: false },
  });
});

test("the page policy blocks an injected inline script and lets an inline style through", async () => {
  const result = await app.session.executeAsync(`
    const done = arguments[0];
    window.__inlineRan = false;
    const script = document.createElement("script");
    script.textContent = "window.__inlineRan = true";
    document.body.appendChild(script);
    const box = document.createElement("div");
    box.setAttribute("style", "width: 123px; height: 7px");
    document.body.appendChild(box);
    setTimeout(() => done({ ran: window.__inlineRan, width: getComputedStyle(box).width }), 100);`);
  assert.deepEqual(result, { ran: false, width: "123px" });
});

test("the page's own eval is blocked by the policy", async () => {
  const result = await app.session.execute(`
    try { return String(eval("1 + 1")); } catch (error) { return error.name; }`);
  assert.equal(result, "EvalError");
});

test("an unknown command rejects with the shell's plain text", async () => {
  const reply = await invokeInPage(app.session, "backup", {});
  assert.deepEqual(reply, { ok: false, error: "Command backup not found", type: "string" });
});

test("plugin calls outside the capability are refused", async () => {
  for (const [command, args] of [
    ["plugin:window|close", {}],
    ["plugin:shell|execute", { program: "sh" }],
    ["plugin:opener|open_url", { url: "file:///etc/passwd" }],
    ["plugin:opener|open_url", { url: "javascript:alert(1)" }],
    ["plugin:opener|open_path", { path: "/etc/passwd" }],
  ]) {
    const reply = await invokeInPage(app.session, command, args);
    assert.equal(reply.ok, false, command);
    assert.equal(reply.type, "string", command);
    assert.ok(reply.error.length > 0, command);
  }
});

test("arguments that cannot be sent as JSON reject in the page", async () => {
  const reply = await invokeInPage(app.session, "init_app", undefined);
  assert.notEqual(reply.error, "The arguments cannot be sent as JSON.");
  const bigint = await app.session.executeAsync(`
    const done = arguments[0];
    window.__DOVANTA_IPC__.invoke("init_app", { n: 1n }).then(() => done("resolved"), (e) => done(typeof e));`);
  assert.equal(bigint, "string");
});

test("the page's own scripts see no message handler, and bad calls through the bridge settle with a rejection", async () => {
  const replies = await app.session.executeAsync(`
    const done = arguments[0];
    const handlers = window.webkit && window.webkit.messageHandlers;
    const calls = [
      ["save_month_cmd", { saved: 1 }],
      ["init_app", [1]],
      ["", {}],
    ];
    Promise.all(calls.map(([cmd, args]) => window.__DOVANTA_IPC__.invoke(cmd, args).then((r) => "resolved " + r, (e) => e)))
      .then((texts) => done([typeof (handlers && handlers.dovanta_ipc), ...texts]));`);
  assert.equal(replies[0], "undefined");
  assert.match(replies[1], /^invalid args `saved` for command `save_month_cmd`: /);
  assert.match(replies[2], /^invalid args for command `init_app`: the arguments are not a JSON object/);
  assert.equal(replies[3], "The command name is missing.");
});

// A frame inside our page, a sandboxed one (origin "null") or one of our own origin, runs its
// scripts in the page's world, where the bridge's message handler does not exist.
test("frames inside the page get no answer from the host", async () => {
  const { session } = app;
  const frames = [
    [{ sandbox: "allow-scripts", srcdoc: "<p>sandboxed</p>" }, "null"],
    [{ srcdoc: "<p>same origin</p>" }, "dovanta://localhost"],
  ];
  for (const [attributes, expectedOrigin] of frames) {
    await session.execute(
      `const frame = document.createElement("iframe");
       for (const [name, value] of Object.entries(arguments[0])) frame.setAttribute(name, value);
       frame.id = "probe";
       document.body.append(frame);`,
      [attributes],
    );
    try {
      const frame = await session.call("POST", "/element", { using: "css selector", value: "#probe" });
      await waitFor(async () => {
        await session.call("POST", "/frame", { id: null });
        await session.call("POST", "/frame", { id: frame });
        return (await session.execute("return document.readyState")) === "complete";
      }, { what: "the frame's document" });
      assert.equal(await session.execute("return String(window.origin)"), expectedOrigin);
      const outcome = await session.executeAsync(`
        const done = arguments[0];
        const calls = [];
        const handlers = window.webkit && window.webkit.messageHandlers;
        const handler = handlers && handlers.dovanta_ipc;
        if (handler) {
          for (const cmd of ["init_app", "list_backups", "plugin:opener|open_path"]) {
            calls.push(handler.postMessage({ cmd, args: "{}" }));
          }
        }
        if (window.__DOVANTA_IPC__) calls.push(window.__DOVANTA_IPC__.invoke("init_app"));
        const answers = calls.map((call) => call.then((v) => "answered " + v, (e) => "rejected " + e));
        if (answers.length === 0) done("no way to call");
        else Promise.race([Promise.all(answers).then((a) => a.join(" | ")), new Promise((r) => setTimeout(() => r("no answer"), 3000))]).then(done);`);
      assert.ok(["no way to call", "no answer"].includes(outcome), `${attributes.srcdoc}: ${outcome}`);
    } finally {
      await session.call("POST", "/frame", { id: null }).catch(() => {});
      await session.execute(`document.getElementById("probe").remove()`);
    }
  }
  // Our own page still calls the host.
  assert.equal((await invokeInPage(session, "init_app")).ok, true);
});

test("a large dataset and non-ASCII text round-trip through the bridge unchanged", async () => {
  const large = fixture("large");
  large.people[0].name = "Zoë Ångström — “night” ✓ 𝄞";
  const saved = await invokeInPage(app.session, "save_dataset_cmd", { data: large, clearMonths: true, skipBackup: true });
  assert.deepEqual(saved, { ok: true, value: null });
  const loaded = await invokeInPage(app.session, "load_state", {});
  assert.equal(loaded.ok, true, JSON.stringify(loaded).slice(0, 300));
  // The host hands lists back in its own order (print order, dates); compare them as sets.
  const canonical = (value) =>
    Array.isArray(value)
      ? `[${value.map(canonical).join(",")}]`
      : value && typeof value === "object"
        ? `{${Object.keys(value).sort().map((key) => `${JSON.stringify(key)}:${canonical(value[key])}`).join(",")}}`
        : JSON.stringify(value);
  const asSets = (data) =>
    Object.fromEntries(
      Object.entries(data).map(([key, value]) => [key, Array.isArray(value) ? value.map(canonical).sort() : canonical(value)]),
    );
  assert.deepEqual(asSets(loaded.value.data), asSets(large));
  assert.equal(loaded.value.data.people.find((p) => p.id === large.people[0].id).name, "Zoë Ångström — “night” ✓ 𝄞");
  assert.deepEqual(loaded.value.months, {});
});

test("the page cannot navigate away from the embedded page", async () => {
  const { session } = app;
  const start = await session.url();
  for (const target of ["https://quenwick.example/", "data:text/html,<p>x</p>", "file:///etc/passwd"]) {
    await session.execute(`location.href = arguments[0]`, [target]);
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(await session.url(), start, target);
    assert.equal(await session.execute("return typeof window.__DOVANTA_IPC__.invoke"), "function");
  }
});

test("a new-window link to a web, mail or phone address goes to the opener, others do not", async () => {
  const prevented = await app.session.execute(`
    const results = {};
    const cases = [
      ["tel:+15550100", "_blank", false],
      ["file:///etc/passwd", "_blank", false],
      ["tel:+15550101", "", false],
      ["tel:+15550102", "", true],
    ];
    for (const [href, target, ctrl] of cases) {
      const link = document.createElement("a");
      link.href = href;
      link.target = target;
      link.textContent = "link";
      document.body.appendChild(link);
      let seen = null;
      const watch = (event) => { seen = event.defaultPrevented; event.preventDefault(); };
      window.addEventListener("click", watch);
      link.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ctrlKey: ctrl }));
      window.removeEventListener("click", watch);
      link.remove();
      results[href + " " + target + (ctrl ? " ctrl" : "")] = seen;
    }
    return results;`);
  assert.deepEqual(prevented, {
    "tel:+15550100 _blank": true,
    "file:///etc/passwd _blank": false,
    "tel:+15550101 ": false,
    "tel:+15550102  ctrl": true,
  });
});

test("the page's web process paints with the CPU", async () => {
  // Only the program itself may have set the variable for this check to mean anything.
  assert.equal(process.env.WEBKIT_SKIA_ENABLE_CPU_RENDERING, undefined);
  const webProcesses = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (!readFileSync(`/proc/${entry}/comm`, "latin1").startsWith("WebKitWebProces")) continue;
      const environ = readFileSync(`/proc/${entry}/environ`, "latin1").split("\0");
      if (environ.includes(`HOME=${app.home}`)) webProcesses.push(environ);
    } catch {
      // the process ended or is not ours to read
    }
  }
  assert.ok(webProcesses.length > 0, "no web process of the program was found");
  for (const environ of webProcesses) assert.ok(environ.includes("WEBKIT_SKIA_ENABLE_CPU_RENDERING=1"));
});

test("a screenshot of the window shows the page", async () => {
  const png = await app.session.screenshot();
  assert.equal(png.subarray(1, 4).toString(), "PNG");
  const file = join(process.env.DOVANTA_E2E_OUT ?? tmpdir(), "dovanta-window.png");
  writeFileSync(file, png);
  assert.ok(png.length > 2000, `screenshot at ${file} is ${png.length} bytes`);
});

test("the window keeps its minimum size of 900 x 640 and has no maximum", async () => {
  const { session } = app;
  const start = await session.windowRect();
  assert.equal(start.width, 1280);
  assert.equal(start.height, 860);
  const small = await session.setWindowRect({ width: 500, height: 300 });
  assert.ok(small.width >= 900 && small.height >= 640, JSON.stringify(small));
  const settled = await waitFor(async () => {
    const rect = await session.windowRect();
    return rect.width === 900 && rect.height === 640 ? rect : null;
  }, { what: "the window to stop at its minimum" });
  assert.deepEqual([settled.width, settled.height], [900, 640]);
  const large = await session.setWindowRect({ width: 1500, height: 950 });
  assert.deepEqual([large.width, large.height], [1500, 950]);
  await session.setWindowRect({ width: 1280, height: 860 });
});
