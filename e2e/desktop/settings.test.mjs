// The settings screen in the real program: Back up now writes a checked copy into a new folder,
// Restore that copy brings back the close backup, and the update check reads a version document
// from a loopback server admitted to the HTTP scope for this run; each of these buttons, pressed with
// the keyboard, has the keyboard again once its work is done.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { join, resolve } from "node:path";
import { after, before, describe, it } from "node:test";
import { invokeInPage, startApp } from "../lib/app.mjs";
import { inPage as runInPage, keyboardInPage } from "../lib/layout.mjs";
import { KEY, waitFor } from "../lib/webdriver.mjs";
import { fixture } from "../lib/fixtures.mjs";

const small = fixture("small");
const sql = (file, query) => execFileSync("sqlite3", [file, query], { encoding: "utf8" }).trim();

// Page helpers: type into a labelled field as the planner does, press a button by its text.
const PAGE_HELPERS = `
  function fieldInput(label) {
    const field = [...document.querySelectorAll("label.field")].find((l) => l.firstChild.textContent === label);
    return field.querySelector("input");
  }
  function typeInto(label, text) {
    const input = fieldInput(label);
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  }
  function press(name) {
    [...document.querySelectorAll("button")].find((b) => b.textContent === name).click();
  }
  function focusButton(name) {
    [...document.querySelectorAll("button")].find((b) => b.textContent === name).focus();
  }`;

const versionDocument = {
  latest: "1.2.0",
  released: "2026-04-01",
  notes: "Prints faster.",
  download_url: "https://quenwick.example/downloads/dovanta/Dovanta-1.2.0.msi",
};

let app;
let server;
const requests = [];

before(async () => {
  server = createServer((request, response) => {
    requests.push(`${request.method} ${request.url}`);
    if (request.url === "/downloads/dovanta/version.json") {
      response.writeHead(200, { "content-type": "application/json" });
      response.end(JSON.stringify(versionDocument));
    } else {
      response.writeHead(404, { "content-type": "text/plain" });
      response.end("missing");
    }
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  app = await startApp({ args: [`--test-http-scope=http://127.0.0.1:${server.address().port}/`] });
  await waitFor(() => app.session.execute("return !!document.querySelector('.wizard, .rail')"), {
    what: "the page",
    timeoutMs: 60000,
  });
  const saved = await invokeInPage(app.session, "save_dataset_cmd", { data: small, clearMonths: true, skipBackup: true });
  assert.deepEqual(saved, { ok: true, value: null });
  await openSettings();
});

after(async () => {
  await app?.stop();
  server?.close();
});

const dataDir = () => join(app.home, "Documents", "Dovanta");
const database = () => join(dataDir(), "rostavo.sqlite");
const setting = (key) => sql(database(), `SELECT value FROM settings WHERE key = '${key}'`);

/** Loads the page again on the settings screen; the mark set before the reload tells the new page from the old. */
async function openSettings() {
  await app.session.execute("window.__beforeReload = true; location.hash = '#/settings'; location.reload()");
  await waitFor(() => app.session.execute("return !window.__beforeReload && !!document.querySelector('#backups')"), {
    what: "the settings screen",
    timeoutMs: 60000,
  });
}

const inPage = (body, args = []) => app.session.execute(`${PAGE_HELPERS}\n${body}`, args);
/** Presses the button with the Enter key, as the planner does, from the keyboard. */
async function pressWithEnter(name) {
  await inPage("focusButton(arguments[0])", [name]);
  await app.session.pressKeys(KEY.Enter);
}
/** Where the keyboard is: on the button `name` again, in sight and with its focus ring. */
const keyboardOn = (name) => ({ at: `button ${name}`, inSight: true, ring: true });
/** Where the keyboard is once it has left the page (where a button's work drops it). */
const keyboardBack = () =>
  waitFor(async () => {
    const at = await runInPage(app.session, keyboardInPage);
    return at.at === "the page" ? null : at;
  }, { what: "the keyboard to come back from the page" });
const backupsHelp = () => inPage(`return [...document.querySelectorAll("#backups > p.help")].map((p) => p.textContent)`);
const cardMessage = async () => {
  const texts = await backupsHelp();
  return texts[texts.findIndex((t) => t.startsWith("Last off-PC backup: ")) + 1] ?? null;
};

/** A time as the host reports the close backup's: local "YYYY-MM-DD HH:MM". */
function localMinute(date) {
  const pad = (n) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())} ${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

describe("Backups card in the program", () => {
  let copy;

  it("Back up now into a folder that does not exist yet writes a checked copy and names it", async () => {
    const folder = join(app.home, "usb", "rota");
    await inPage("typeInto('Off-PC folder', arguments[0])", [folder]);
    await pressWithEnter("Back up now");
    const message = await waitFor(async () => {
      const text = await cardMessage();
      return text?.startsWith("Copied to ") ? text : null;
    }, { what: "the copy's message", timeoutMs: 60000 });
    // The screen took no input while the copy ran; the button has the keyboard again.
    assert.deepEqual(await keyboardBack(), keyboardOn("Back up now"));

    const match = message.match(/^Copied to (.*\/dovanta-\d{4}-\d\d-\d\d_\d{6}\.sqlite)$/);
    assert.ok(match, message);
    copy = match[1];
    assert.equal(resolve(folder, "x", ".."), resolve(copy, ".."));
    assert.ok(existsSync(copy));
    assert.equal(sql(copy, "PRAGMA integrity_check"), "ok");
    assert.equal(sql(copy, "SELECT max(version) FROM schema_version"), "2");
    assert.equal(sql(copy, "SELECT count(*) FROM person"), String(small.people.length));

    // The host recorded the folder and the time, and the page shows what it stored.
    assert.equal(setting("backup_folder"), folder);
    const stamp = setting("last_offpc_backup_at");
    assert.match(stamp, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?[+-]\d\d:\d\d$/);
    const help = await backupsHelp();
    assert.ok(help.includes(`Last off-PC backup: ${stamp.slice(0, 16).replace("T", " ")}`), JSON.stringify(help));
    assert.equal(await inPage("return fieldInput('Off-PC folder').value"), folder);
  });

  it("Restore that copy puts the close backup's content back over a later edit", async () => {
    assert.ok(copy, "the copy of the test before");
    const closeBackup = join(dataDir(), "backup", "dovanta-backup.sqlite");
    mkdirSync(join(dataDir(), "backup"), { recursive: true });
    copyFileSync(copy, closeBackup);

    await inPage("typeInto('Title format', arguments[0])", ["Changed {Month}"]);
    await waitFor(() => setting("title_format") === "Changed {Month}", { what: "the edit to be saved" });

    await openSettings();
    const help = await backupsHelp();
    assert.equal(help[1], `Saved when the app last closed: ${localMinute(statSync(closeBackup).mtime)}`);
    assert.equal(await inPage("return fieldInput('Title format').value"), "Changed {Month}");

    await pressWithEnter("Restore that copy");
    await waitFor(async () => (await cardMessage()) === "Restored the on-close backup.", {
      what: "the restore's message",
      timeoutMs: 60000,
    });
    assert.deepEqual(await keyboardBack(), keyboardOn("Restore that copy"));
    assert.equal(await inPage("return fieldInput('Title format').value"), "{Month} {YYYY}");
    assert.equal(setting("title_format"), "{Month} {YYYY}");
    assert.ok(!existsSync(join(dataDir(), ".restore-rollback.sqlite")));
  });
});

describe("Updates card in the program", () => {
  const resultTexts = () =>
    inPage(`return [...document.querySelectorAll("#updates p")].slice(1).map((p) => p.textContent)`);

  async function checkAgainst(path) {
    await inPage(`window.__dovantaUpdateUrl = arguments[0];`, [`http://127.0.0.1:${server.address().port}${path}`]);
    await pressWithEnter("Check for updates");
    const texts = await waitFor(async () => {
      const texts = await resultTexts();
      return texts.length > 0 ? texts : null;
    }, { what: "the check's result", timeoutMs: 60000 });
    // Disabled while it checked, the button has the keyboard again.
    assert.deepEqual(await keyboardBack(), keyboardOn("Check for updates"));
    return texts;
  }

  it("offers a newer version that the server names, with its date, notes and download button", async () => {
    requests.length = 0;
    assert.deepEqual(await checkAgainst("/downloads/dovanta/version.json"), [
      "Version 1.2.0 (2026-04-01) is available.",
      "Prints faster.",
    ]);
    assert.deepEqual(requests, ["GET /downloads/dovanta/version.json"]);
    assert.equal(await inPage(`return !!document.querySelector("#updates button.accent")`), true);
  });

  it("a reply that is not OK reads as a failed check", async () => {
    requests.length = 0;
    assert.deepEqual(await checkAgainst("/downloads/dovanta/missing.json"), ["Couldn't check right now."]);
    assert.deepEqual(requests, ["GET /downloads/dovanta/missing.json"]);
  });
});
