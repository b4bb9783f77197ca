// A first start in an empty home folder goes through the setup wizard with the real host, and the
// month view then shows the team, opened at its top however far down Finish was; a wizard opened
// again over a schedule with a saved month asks through the shell's message box before it replaces
// anything; in a small window each step opens at its top, a refused Finish shows its message in
// sight, and after Finish every view the rail moves to opens at its top, while "Open day" in the
// review leaves the review where it was; the choice boxes in a row of fields stand as tall as the
// text boxes beside them. From the keyboard, Next and Back leave the keyboard at the new step's heading
// in sight, and the preview's box is reached with Tab and scrolled with the arrow and page keys.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { answerWindow, countQuestionAnswers, invokeInPage, otherWindow, startApp, startWithDataset } from "../lib/app.mjs";
import { afterFrames, inPage, keyboardInPage, resizeWindow, unevenFieldRowsInPage } from "../lib/layout.mjs";
import { keepScreenshot } from "../lib/shots.mjs";
import { KEY, waitFor } from "../lib/webdriver.mjs";
import { fixture } from "../lib/fixtures.mjs";

const medium = fixture("medium");

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

/** Clicks the button with that text inside the elements that `scope` selects. */
const clickIn = (session, scope, text) =>
  session.execute(
    `const button = [...document.querySelectorAll(arguments[0] + " button")].find((b) => b.textContent === arguments[1]);
     button.click();`,
    [scope, text],
  );
const click = (text) => clickIn(app.session, ".wizard", text);

/** How far the page is scrolled down, and whether the view's heading stands in the window. */
const pageTop = (session) =>
  session.execute(`
    const heading = document.querySelector(".topbar h1").getBoundingClientRect();
    return { scrolled: Math.round(document.documentElement.scrollTop), headingInSight: heading.top >= 0 && heading.bottom <= window.innerHeight };`);
const AT_TOP = { scrolled: 0, headingInSight: true };

/** Types into the n-th text field labelled `label`, as the keyboard would (React reads input events). */
const typeInto = (label, n, value, session = app.session) =>
  session.execute(
    `const [label, n, value] = arguments;
     const fields = [...document.querySelectorAll(".wizard label.field")].filter((l) => l.firstChild.textContent === label);
     const input = fields[n].querySelector("input");
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, value);
     input.dispatchEvent(new Event("input", { bubbles: true }));`,
    [label, n, value],
  );

/**
 * Checks that each row of fields in the wizard has its choice, text and number boxes at one height and
 * top edge, and that `mixed` rows (at least) hold a choice box beside another kind of box.
 */
async function assertEvenFieldRows(session, where, mixed = 1) {
  const rows = await inPage(session, unevenFieldRowsInPage, ".wizard");
  assert.deepEqual(rows.uneven, [], where);
  assert.ok(rows.mixed >= mixed, `${where}: ${rows.mixed} rows hold a choice box beside another box`);
}

test("the wizard's Finish replaces the new database's dataset and the month view shows the team", async () => {
  const { session } = app;
  await waitFor(() => session.execute("return !!document.querySelector('.wizard')"), { what: "the wizard", timeoutMs: 60000 });
  const fresh = await invokeInPage(session, "load_state", {});
  assert.equal(fresh.value.data.rotations.length, 5, "a new database holds the seeded rotations");

  await typeInto("Subtitle", 0, "North ward");
  await click("Next");
  await click("Next");
  for (const [row, id] of ["1", "2", "3"].entries()) await typeInto("ID", row, id);
  await resizeWindow(session, 1366, 900);
  await keepScreenshot(session, "wizard-people-1366x900");
  await assertEvenFieldRows(session, "the People step at 1366 x 900", 3);
  await click("Next");
  await click("Add rule");
  // Crews (text and number boxes), full-timers and weekday rules (choice boxes only).
  await assertEvenFieldRows(session, "the Rotation step at 1366 x 900", 0);
  await click("Next");
  await waitFor(() => session.execute("return !!document.querySelector('.sheet-wrap .print-sheet')"), { what: "the preview" });
  // Finish sits under the tall preview: the planner scrolls down to it.
  await resizeWindow(session, 1366, 900);
  await session.execute("window.scrollTo(0, document.documentElement.scrollHeight);");
  await afterFrames(session);
  assert.ok((await session.execute("return document.documentElement.scrollTop")) > 0, "the preview is scrolled to Finish");
  await click("Finish");
  await waitFor(() => session.execute("return !!document.querySelector('.month-grid')"), { what: "the month view", timeoutMs: 60000 });
  await afterFrames(session);
  await keepScreenshot(session, "wizard-finished-1366");
  assert.deepEqual(await pageTop(session), AT_TOP, "the month view opens at its top");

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

test("a wizard opened again asks before Finish replaces the schedule: Cancel keeps it, OK replaces it and clears saved months", async () => {
  const started = await startWithDataset(medium);
  const { session } = started.app;
  try {
    const state = async () => (await invokeInPage(session, "load_state", {})).value;
    await session.execute("document.querySelector('.topbar button.accent').click()");
    await waitFor(async () => Object.keys((await state()).months).length === 1, { what: "the saved month" });
    const before = await state();

    await clickIn(session, ".rail", "Settings");
    await clickIn(session, ".main", "Open setup wizard");
    await waitFor(() => session.execute("return !!document.querySelector('.wizard')"), { what: "the wizard" });
    for (let i = 0; i < 2; i++) await clickIn(session, ".wizard", "Next");
    await typeInto("ID", 0, "1", session);
    await typeInto("Name", 0, "Ann", session);
    for (let i = 0; i < 2; i++) await clickIn(session, ".wizard", "Next");
    await waitFor(() => session.execute("return !!document.querySelector('.sheet-wrap .print-sheet')"), { what: "the preview" });

    const question = () => otherWindow(started.pid, started.mainId, { what: "the replace question" });
    const answered = await countQuestionAnswers(session);

    await clickIn(session, ".wizard", "Finish");
    await answerWindow(started.pid, (await question()).id, { by: "close", what: "the question to close" });
    await answered(1);
    assert.equal(await session.execute("return !!document.querySelector('.wizard')"), true, "the wizard stays open");
    assert.deepEqual(await state(), before);

    await clickIn(session, ".wizard", "Finish");
    await answerWindow(started.pid, (await question()).id, { what: "the question to take OK" });
    await waitFor(() => session.execute("return !!document.querySelector('.month-grid')"), { what: "the month view", timeoutMs: 60000 });
    const after = await state();
    assert.deepEqual(after.months, {});
    assert.deepEqual(after.data.people.map((p) => [p.badge, p.name]), [["1", "Ann"]]);
    assert.deepEqual(after.data.shifts.map((s) => s.code), ["A", "B", "B2", "C"]);
    assert.equal(after.data.settings.subtitle, before.data.settings.subtitle);
    assert.equal(after.data.settings.wizardDone, true);
  } finally {
    await started.app.stop();
  }
});

test("at 1024 x 700 each step opens at its top with the keyboard at its heading, the preview scrolls by keys, and a refused Finish below the preview shows its message in sight", async () => {
  const small = await startApp();
  const { session } = small;
  try {
    await waitFor(() => session.execute("return !!document.querySelector('.wizard')"), { what: "the wizard", timeoutMs: 60000 });
    await resizeWindow(session, 1024, 700);
    const inSight = (selector) =>
      session.execute(
        `const box = document.querySelector(arguments[0]).getBoundingClientRect();
         return { top: Math.round(box.top), bottom: Math.round(box.bottom), inSight: box.top >= 0 && box.bottom <= window.innerHeight };`,
        [selector],
      );
    // The planner scrolls down to the buttons under each step and presses the one there with Enter.
    const pressAtBottom = async (text) => {
      await session.execute("window.scrollTo(0, document.documentElement.scrollHeight);");
      await afterFrames(session);
      await session.execute(
        `[...document.querySelectorAll(".wizard .card > .cluster > button")].find((b) => b.textContent === arguments[0]).focus();`,
        [text],
      );
      await session.pressKeys(KEY.Enter);
      await afterFrames(session);
    };
    // After Next or Back the keyboard is at the new step's heading, in sight with its focus ring.
    const keyboardAtHeading = async (heading) =>
      assert.deepEqual(await inPage(session, keyboardInPage), { at: `h2 ${heading}`, inSight: true, ring: true });

    await pressAtBottom("Next");
    await keyboardAtHeading("Shifts");
    await pressAtBottom("Next");
    await keyboardAtHeading("People");
    await typeInto("ID", 0, "7", session);
    await typeInto("ID", 1, "7", session);
    await keepScreenshot(session, "wizard-people-1024x700");
    await assertEvenFieldRows(session, "the People step at 1024 x 700", 3);
    for (const heading of ["Rotation and crews", "Preview"]) {
      await pressAtBottom("Next");
      assert.equal(await session.execute("return document.querySelector('.wizard .card h2').textContent"), heading);
      const place = await inSight(".wizard .card h2");
      assert.equal(place.inSight, true, `the ${heading} step opens with its heading at ${JSON.stringify(place)}`);
      await keyboardAtHeading(heading);
    }

    // Tab from the heading reaches the preview's box; the keys scroll the sheet inside it.
    await session.pressKeys(KEY.Tab);
    const previewBox = await inPage(session, keyboardInPage);
    assert.match(previewBox.at, /^div Print preview of \d{4}-\d\d$/);
    assert.equal(previewBox.ring, true, "the preview's box shows its focus ring");
    const boxScroll = () => session.execute("const box = document.activeElement; return [box.scrollTop, box.scrollHeight - box.clientHeight];");
    const [top, room] = await boxScroll();
    assert.ok(top === 0 && room > 0, `the preview scrolls ${room} px, at ${top}`);
    await session.pressKeys(KEY.ArrowDown, KEY.PageDown);
    await waitFor(async () => (await boxScroll())[0] > 0, { what: "the arrow and page keys to scroll the preview" });
    await session.pressKeys(KEY.End);
    await waitFor(async () => {
      const [at, end] = await boxScroll();
      return Math.abs(at - end) <= 1;
    }, { what: "End to scroll the preview to its bottom" });
    await keepScreenshot(session, "wizard-preview-scrolled-1024x700");

    await pressAtBottom("Finish");
    await waitFor(() => session.execute("return !!document.querySelector('.wizard .error-text')"), { what: "the message" });
    assert.equal(await session.execute("return document.querySelector('.wizard .error-text').textContent"), "IDs have to be unique.");
    const place = await inSight(".wizard .error-text");
    assert.equal(place.inSight, true, `the message stands at ${JSON.stringify(place)}`);

    // With the IDs made unique, Finish below the preview leads to the month view at its top.
    await pressAtBottom("Back");
    await pressAtBottom("Back");
    await typeInto("ID", 1, "8", session);
    await pressAtBottom("Next");
    await pressAtBottom("Next");
    await pressAtBottom("Finish");
    await waitFor(() => session.execute("return !!document.querySelector('.month-grid')"), { what: "the month view", timeoutMs: 60000 });
    await afterFrames(session);
    await keepScreenshot(session, "wizard-finished-1024");
    assert.deepEqual(await pageTop(session), AT_TOP, "the month view opens at its top");

    // Each view the rail moves to opens at its top, wherever the one before was scrolled to.
    const railTo = async (label, ready) => {
      await session.execute("window.scrollTo(0, document.documentElement.scrollHeight);");
      await afterFrames(session);
      await session.execute(
        `[...document.querySelectorAll(".rail button.nav")].find((b) => b.firstElementChild.textContent === arguments[0]).click();`,
        [label],
      );
      await waitFor(() => session.execute(`return !!document.querySelector(arguments[0])`, [ready]), { what: `the ${label} view` });
      await afterFrames(session);
      assert.deepEqual(await pageTop(session), AT_TOP, `${label} opens at its top`);
    };
    await railTo("Review", ".flag-row");
    // "Open day" far down the review opens the day over it; Escape gives the keyboard back to that
    // button, with the review where it was.
    await session.execute("window.scrollTo(0, document.documentElement.scrollHeight);");
    await afterFrames(session);
    const scrolled = await session.execute(
      "const open = [...document.querySelectorAll('.flag-row button')].at(-1); open.focus(); return document.documentElement.scrollTop;",
    );
    assert.ok(scrolled > 0, "the review is scrolled down");
    await session.pressKeys(KEY.Enter);
    await waitFor(() => session.execute("return !!document.querySelector('.day-editor')"), { what: "the day editor" });
    await session.pressKeys(KEY.Escape);
    await waitFor(() => session.execute("return !document.querySelector('.day-editor')"), { what: "the editor to close" });
    await afterFrames(session);
    assert.deepEqual(
      await session.execute("return [document.documentElement.scrollTop, document.activeElement === [...document.querySelectorAll('.flag-row button')].at(-1)]"),
      [scrolled, true],
    );
    await railTo("People", ".person-editor");
    await railTo("Month", ".month-grid");
  } finally {
    await small.stop();
  }
});
