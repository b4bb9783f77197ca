// Closing with a backlog of saves on a slow disk: every sync of the data file waits 100 ms, a long
// name is typed in People key by key, and the window is closed (or the program gets SIGTERM) right
// after the last key. The program waits for every queued save however long that takes, so the file,
// the close backup and the screen after a restart all hold the whole name.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { test } from "node:test";
import { closeWindow, fieldValue, isRunning, reloadOnView, slowDataFileEnv, startApp, startWithDataset, typeKeyByKey } from "../lib/app.mjs";
import { fixture } from "../lib/fixtures.mjs";
import { makeHome, removeHome } from "../lib/home.mjs";
import { waitFor } from "../lib/webdriver.mjs";

const NAME = "Maximiliana Konstantinopoulou-Breckenridge";
const small = fixture("small");
const person = small.people[0];
const sql = (file, query) => execFileSync("sqlite3", [file, query], { encoding: "utf8" }).trim();
const nameIn = (file) => sql(file, `SELECT coalesce(name, '') FROM person WHERE id = ${person.id}`);

for (const [how, end] of [
  ["the window's close button", ({ mainId }) => closeWindow(mainId)],
  ["SIGTERM", ({ pid }) => process.kill(pid, "SIGTERM")],
]) {
  test(`${how} right after typing on a slow disk keeps the whole name in the file, the close backup and the screen`, async () => {
    const home = makeHome();
    try {
      const started = await startWithDataset(small, { home, env: slowDataFileEnv(100) });
      try {
        await reloadOnView(started.app.session, "#/people", ".person-editor");
        await typeKeyByKey(started.app.session, { within: ".person-editor", label: "Name", text: NAME });
        end(started);
        await waitFor(() => !isRunning(started.pid), { what: "the program to end", timeoutMs: 300000, intervalMs: 250 });
      } finally {
        await started.app.stop();
      }
      const data = join(home, "Documents", "Dovanta");
      assert.equal(nameIn(join(data, "rostavo.sqlite")), NAME);
      assert.equal(nameIn(join(data, "backup", "dovanta-backup.sqlite")), NAME);

      const again = await startApp({ home });
      try {
        await reloadOnView(again.session, "#/people", ".person-editor");
        assert.equal(await fieldValue(again.session, { within: ".person-editor", label: "Name" }), NAME);
      } finally {
        await again.stop();
      }
    } finally {
      await removeHome(home);
    }
  });
}
