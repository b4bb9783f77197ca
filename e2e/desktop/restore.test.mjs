// A restore of a file whose content cannot be loaded, in the real program: it is refused, the
// close backup at the end of that session keeps the last good state, and a later start
// restores it.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, readFileSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { closeFromTitleBar, invokeInPage, startApp } from "../lib/app.mjs";
import { makeHome, removeHome } from "../lib/home.mjs";
import { waitFor } from "../lib/webdriver.mjs";
import { fixture } from "../lib/fixtures.mjs";

const sql = (file, query) => execFileSync("sqlite3", [file, query], { encoding: "utf8" }).trim();
const home = makeHome();
const data = join(home, "Documents", "Dovanta");
const closeBackup = join(data, "backup", "dovanta-backup.sqlite");
let app;

after(async () => {
  await app?.stop();
  await removeHome(home);
});

async function closeApp() {
  await closeFromTitleBar(app);
  app = undefined;
}

async function start() {
  app = await startApp({ home });
  await waitFor(() => app.session.execute("return !!document.querySelector('.wizard, .rail')"), { what: "the page", timeoutMs: 60000 });
}

test("a restore of unloadable content is refused, and the last good close backup survives and restores", { timeout: 240000 }, async () => {
  const small = fixture("small");
  await start();
  assert.deepEqual(await invokeInPage(app.session, "save_dataset_cmd", { data: small, clearMonths: true, skipBackup: true }), { ok: true, value: null });
  await closeApp();
  assert.equal(sql(closeBackup, "SELECT count(*) FROM person"), String(small.people.length));

  // An off-PC copy whose saved month's JSON lost one byte ("{" became "["): the file's own checks pass.
  const damaged = join(home, "damaged.sqlite");
  copyFileSync(closeBackup, damaged);
  sql(damaged, `DELETE FROM person; INSERT INTO settings (key, value) VALUES ('built_month:2026-03', '["month":"2026-03","builtAt":"t","frozen":true,"built":{}}')`);
  assert.equal(sql(damaged, "PRAGMA integrity_check"), "ok");

  await start();
  const restored = await invokeInPage(app.session, "restore_backup", { path: damaged });
  assert.equal(restored.ok, false, "the restore is refused");
  assert.match(restored.error, /JSON/);
  const state = await invokeInPage(app.session, "load_state", {});
  assert.equal(state.ok, true, state.error);
  assert.equal(state.value.data.people.length, small.people.length);
  await closeApp();

  assert.equal(sql(closeBackup, "SELECT count(*) FROM person"), String(small.people.length));
  assert.equal(sql(closeBackup, "SELECT count(*) FROM settings WHERE key LIKE 'built_month:%'"), "0");
  assert.doesNotMatch(readFileSync(join(data, "logs", "rostavo.log"), "utf8"), /restored /);

  // A later start restores the close backup and loads it.
  await start();
  assert.deepEqual(await invokeInPage(app.session, "restore_backup", { path: closeBackup }), { ok: true, value: null });
  const reloaded = await invokeInPage(app.session, "load_state", {});
  assert.equal(reloaded.ok, true, reloaded.error);
  assert.deepEqual(reloaded.value.data.people.map((p) => p.name).sort(), small.people.map((p) => p.name).sort());
});
