// Leaving the page's document: the web view's own context menu offers no navigation (Back, Forward,
// Stop, Reload) while text boxes keep their editing menu, and a reload of the page first waits for
// every queued save, so edits made just before it are in the file and on the reloaded screen.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import { join } from "node:path";
import { test } from "node:test";
import { fieldValue, reloadOnView, slowDataFileEnv, startWithDataset, typeKeyByKey } from "../lib/app.mjs";
import { fixture } from "../lib/fixtures.mjs";
import { waitFor } from "../lib/webdriver.mjs";

const x11Helper = fileURLToPath(new URL("../lib/x11_windows.py", import.meta.url));
const small = fixture("small");
const sql = (file, query) => execFileSync("sqlite3", [file, query], { encoding: "utf8" }).trim();

/** The shown pop-up menus of the display (GTK adds a small helper window of its own beside each). */
const menus = () =>
  execFileSync("python3", [x11Helper, "popups"], { encoding: "utf8" })
    .split("\n")
    .filter(Boolean)
    .map((line) => line.split(" ")[1].split("x").map(Number))
    .filter(([width, height]) => width > 20 && height > 20);

const rightClick = (windowId, [x, y]) => execFileSync("python3", [x11Helper, "rightclick", windowId, String(Math.round(x)), String(Math.round(y))]);

test("the page's context menu has no navigation items; a text box keeps its editing menu", async () => {
  const { app, mainId } = await startWithDataset(small);
  try {
    const { session } = app;
    await reloadOnView(session, "#/settings", "#backups");
    await session.execute("window.__menus = 0; window.addEventListener('contextmenu', () => window.__menus++);");
    const railPoint = await session.execute(
      "const r = document.querySelector('.rail').getBoundingClientRect(); return [r.x + r.width / 2, Math.min(r.bottom, innerHeight) - 30];",
    );
    const boxPoint = await session.execute(
      `const r = [...document.querySelectorAll("label.field")].find((l) => l.firstChild.textContent === "Subtitle").querySelector("input").getBoundingClientRect();
       return [r.x + 10, r.y + r.height / 2];`,
    );

    // The page itself: the web view used to offer Back, Forward, Stop and Reload here.
    rightClick(mainId, railPoint);
    await waitFor(() => session.execute("return window.__menus === 1"), { what: "the right click to reach the page" });
    // A menu open from the first click would take this click to close itself, and the page would
    // never see it: the page's count and the one menu shown tell that the first click showed none.
    rightClick(mainId, boxPoint);
    await waitFor(() => session.execute("return window.__menus === 2"), { what: "the second right click to reach the page" });
    const [menu] = await waitFor(() => (menus().length === 1 ? menus() : null), { what: "the text box's editing menu" });
    assert.ok(menu[1] > 100, `a menu of several editing items (${menu})`);
  } finally {
    await app.stop();
  }
});

test("location.reload() right after typing on a slow disk waits for every save: the file and the reloaded screen hold every key", async () => {
  const { app } = await startWithDataset(small, { env: slowDataFileEnv(100) });
  try {
    const { session } = app;
    await reloadOnView(session, "#/people", ".person-editor");
    const name = "Reloaded-Right-After-The-Last-Key-Was-Typed";
    const editor = { within: ".person-editor", label: "Name" };
    await typeKeyByKey(session, { ...editor, text: name, then: "window.__beforeReload = true; location.reload();" });
    await waitFor(() => session.execute("return !window.__beforeReload && !!document.querySelector('.person-editor')"), {
      what: "the reloaded page",
      timeoutMs: 300000,
      intervalMs: 250,
    });
    assert.equal(await fieldValue(session, editor), name);
    const file = join(app.home, "Documents", "Dovanta", "rostavo.sqlite");
    assert.equal(sql(file, `SELECT name FROM person WHERE id = ${small.people[0].id}`), name);
  } finally {
    await app.stop();
  }
});
