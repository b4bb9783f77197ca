// A first start in an empty home folder goes through the setup wizard with the real host, and the
// month view then shows the team.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { invokeInPage, startApp } from "../lib/app.mjs";
import { waitFor } from "../lib/webdriver.mjs";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

/** Clicks the wizard's button with that text. */
const click = (text) =>
  app.session.execute(
    `const button = [...document.querySelectorAll(".wizard button")].find((b) => b.textContent === arguments[0]);
     button.click();`,
    [text],
  );

/** Types into the n-th text field labelled `label`, as the keyboard would (React reads input events). */
const typeInto = (label, n, value) =>
  app.session.execute(
    `const [label, n, value] = arguments;
     const fields = [...document.querySelectorAll(".wizard label.field")].filter((l) => l.firstChild.textContent === label);
     const input = fields[n].querySelector("input");
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, value);
     input.dispatchEvent(new Event("input", { bubbles: true }));`,
    [label, n, value],
  );

test("the wizard's Finish replaces the new database's dataset and the month view shows the team", async () => {
  const { session } = app;
  await waitFor(() => session.execute("return !!document.querySelector('.wizard')"), { what: "the wizard", timeoutMs: 60000 });
  const fresh = await invokeInPage(session, "load_state", {});
  assert.equal(fresh.value.data.rotations.length, 5, "a new database holds the seeded rotations");

  await typeInto("Subtitle", 0, "North ward");
  await click("Next");
  await click("Next");
  for (const [row, id] of ["1", "2", "3"].entries()) await typeInto("ID", row, id);
  await click("Next");
  await click("Next");
  await waitFor(() => session.execute("return !!document.querySelector('.sheet-wrap .print-sheet')"), { what: "the preview" });
  await click("Finish");
  await waitFor(() => session.execute("return !!document.querySelector('.month-grid')"), { what: "the month view", timeoutMs: 20000 });

  const firstDay = await session.execute(
    `const cell = [...document.querySelectorAll(".month-grid .month-cell")].find((c) => c.querySelector(".num").textContent === "1");
     return [...cell.querySelectorAll(".line")].map((line) => line.textContent);`,
  );
  assert.ok(firstDay.includes("1 A"), `day 1 of the month view: ${firstDay}`);

  const { value } = await invokeInPage(session, "load_state", {});
  assert.deepEqual(value.months, {});
  assert.deepEqual(value.data.people.map((p) => [p.badge, p.employment]), [["1", "full"], ["2", "full"], ["3", "part"]]);
  assert.deepEqual(value.data.rotations.map((r) => r.name), ["2-2-3 (Pitman)"]);
  assert.deepEqual(value.data.timeOffTypes.map((t) => t.code), ["VAC", "SICK"]);
  assert.equal(value.data.settings.subtitle, "North ward");
  assert.equal(value.data.settings.wizardDone, true);
  assert.equal(value.data.assignments.length, 2);
});
