// The person editor in the real program: an ID that another person has is never sent to the host, whose
// store keeps IDs unique and would refuse every later save of the dataset; later edits reach the file.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { startWithDataset } from "../lib/app.mjs";
import { waitFor } from "../lib/webdriver.mjs";
import { fixture } from "../lib/fixtures.mjs";

const small = fixture("small");
const sql = (file, query) => execFileSync("sqlite3", [file, query], { encoding: "utf8" }).trim();

// Types into a field of the person editor as the planner does; says whether the duplicate-ID message shows.
const EDITOR = `
  function typeInto(label, text) {
    const field = [...document.querySelectorAll(".person-editor label.field")].find((l) => l.firstChild.textContent === label);
    const input = field.querySelector("input");
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  }
  const flagged = () => [...document.querySelectorAll(".person-editor .error-text")].some((p) => p.textContent === "Another person has this ID.");`;

let run;
before(async () => {
  run = await startWithDataset(small);
  await run.app.session.execute("window.__beforeReload = true; location.hash = '#/people'; location.reload()");
  await waitFor(() => run.app.session.execute("return !window.__beforeReload && !!document.querySelector('.person-editor')"), {
    what: "the person editor",
    timeoutMs: 60000,
  });
});
after(async () => {
  await run?.app.stop();
});

const database = () => join(run.app.home, "Documents", "Dovanta", "rostavo.sqlite");
const stored = (id) => sql(database(), `SELECT badge || '|' || coalesce(name, '') FROM person WHERE id = ${id}`);

describe("person editor in the desktop program", () => {
  it("keeps an ID that another person has out of the file, which still takes the edits made after it", async () => {
    const { session } = run.app;
    const [first, second] = small.people;
    assert.equal(stored(first.id), `${first.badge}|`);

    assert.equal(await session.execute(`${EDITOR} typeInto("ID", arguments[0]); return true;`, [second.badge]), true);
    await waitFor(() => session.execute(`${EDITOR} return flagged();`), { what: "the duplicate-ID message" });

    await session.execute(`${EDITOR} typeInto("Name", "Named after the clash");`);
    await waitFor(() => stored(first.id) === `${first.badge}|Named after the clash`, {
      what: "the name in the file with the person's own ID",
      timeoutMs: 60000,
    });

    await session.execute(`${EDITOR} typeInto("ID", arguments[0]);`, [`${second.badge}0`]);
    await waitFor(() => stored(first.id) === `${second.badge}0|Named after the clash`, { what: "the new ID in the file", timeoutMs: 60000 });
    assert.equal(await session.execute(`${EDITOR} return flagged();`), false);
  });
});
