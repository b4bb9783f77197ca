// Fast typing in the real program with the large dataset: the keystrokes' whole-dataset saves reach
// the data file one by one in the order typed; saves that wait behind a running one are merged into
// one save of the newest text, so a burst does not queue a save per key.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { startWithDataset } from "../lib/app.mjs";
import { fixture } from "../lib/fixtures.mjs";
import { waitFor } from "../lib/webdriver.mjs";

const sql = (file, query) => execFileSync("sqlite3", ["-cmd", ".timeout 5000", file, query], { encoding: "utf8" }).trim();

let app;
let database;

before(async () => {
  ({ app } = await startWithDataset(fixture("large")));
  database = join(app.home, "Documents", "Dovanta", "rostavo.sqlite");
  // Every subtitle the program writes is also noted, in write order, in a table of the test's own.
  sql(
    database,
    `CREATE TABLE typed_subtitle (n INTEGER PRIMARY KEY, value TEXT);
     CREATE TRIGGER note_subtitle AFTER INSERT ON settings WHEN NEW.key = 'subtitle'
     BEGIN INSERT INTO typed_subtitle (value) VALUES (NEW.value); END;`,
  );
});

after(async () => {
  await app?.stop();
});

describe("typing into the large dataset", () => {
  it("50 keystrokes typed in one burst reach the file in order, the waiting saves merged, the last text last", async () => {
    await app.session.execute(`[...document.querySelectorAll(".rail button.nav")].find((b) => b.textContent === "Settings").click();`);
    await waitFor(() => app.session.execute("return !!document.querySelector('#backups')"), { what: "the settings screen" });

    const word = "Night crew at the north gate, dock seven and dock ten.";
    const texts = Array.from({ length: 50 }, (_, i) => `${word.slice(0, i + 1)}|`);
    // Each key as the planner types it: the box's value set and an input event, with no wait between keys.
    await app.session.execute(
      `const [texts] = arguments;
       const input = [...document.querySelectorAll("label.field")].find((l) => l.firstChild.textContent === "Subtitle").querySelector("input");
       const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
       for (const text of texts) {
         setValue.call(input, text);
         input.dispatchEvent(new Event("input", { bubbles: true }));
       }`,
      [texts],
    );
    // Fifty whole-dataset saves can take a minute on a busy machine.
    await app.session.setTimeouts({ script: 180000 });
    const settled = await app.session.executeAsync("const done = arguments[0]; window.__dovantaSettle().then(() => done(true));");
    assert.equal(settled, true);

    const written = sql(database, "SELECT value FROM typed_subtitle ORDER BY n").split("\n");
    // The first key's save started at once; the others waited behind it and were written as the newest.
    assert.equal(written[0], texts[0]);
    const order = written.map((text) => texts.indexOf(text));
    assert.ok(order.every((index, i) => index >= 0 && (i === 0 || index > order[i - 1])), `written in typed order: ${written}`);
    assert.ok(written.length < texts.length, `${written.length} saves for ${texts.length} keys`);
    assert.equal(sql(database, "SELECT value FROM settings WHERE key = 'subtitle'"), texts.at(-1));
    assert.equal(await app.session.execute("return document.querySelector('.print-only .print-sub').textContent"), texts.at(-1));
  });
});
