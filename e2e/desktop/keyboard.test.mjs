// The keyboard in the real program. Date boxes: WebKitGTK's own date box takes typed digits only into
// its month and drops the rest, so here a date box is a text box in the locale's form (12/28/2026):
// a whole date typed as digits is stored as "YYYY-MM-DD", a text that is no date gets a plain message
// and stores nothing, and an empty box at rest shows no date (WebKitGTK's own face of an empty date box
// is today's date in grey, which reads as a date that is set) or says what an empty date means. The day
// editor: when the button that had the keyboard goes away or is disabled, the keyboard stays inside the
// editor, Tab goes round its controls, and Escape closes it from wherever the keyboard is.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { coloursIn, pageSettled, startWithDataset } from "../lib/app.mjs";
import { fixture } from "../lib/fixtures.mjs";
import { resizeWindow } from "../lib/layout.mjs";
import { keepScreenshot } from "../lib/shots.mjs";
import { KEY, waitFor } from "../lib/webdriver.mjs";

const now = new Date();
const month = `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, "0")}`;
// The day the editor is opened on: two entries of time off and two one-time events.
const DAY = `${month}-10`;

let run;
let session;
let database;
before(async () => {
  const data = fixture("small");
  // A rule with neither start nor end: both of its date boxes are empty.
  data.weekdayRules = [{ id: 1, personId: 1, weekday: 3, kind: "always_off", shiftId: 1, effectiveFrom: "", effectiveTo: null }];
  data.timeOff = [
    { id: 1, personId: 1, typeId: 1, startDate: DAY, endDate: DAY, note: null },
    { id: 2, personId: 3, typeId: 2, startDate: `${month}-01`, endDate: DAY, note: null },
  ];
  const oneTime = (id, title) => ({ id, title, bold: true, startDate: DAY, endDate: null, recurrence: "none", interval: null, ruleDetail: null });
  data.events = [oneTime(1, "Staff meeting"), oneTime(2, "Inventory")];
  run = await startWithDataset(data);
  session = run.app.session;
  database = join(run.app.home, "Documents", "Dovanta", "rostavo.sqlite");
});
after(async () => {
  await run?.app.stop();
});

const sql = (query) => execFileSync("sqlite3", ["-cmd", ".timeout 5000", database, query], { encoding: "utf8" }).trim();

const PAGE = `
  // The field whose label reads \`label\`: a label that holds its box, or one that names it by its id.
  function field(label, scope = document) {
    return [...scope.querySelectorAll(".field")].find((f) => (f.matches("label") ? f.firstChild : f.querySelector(":scope > label"))?.textContent === label);
  }
  function dateBox(label, scope = document) {
    return field(label, scope).querySelector(".date-box input");
  }
  function nav(label) {
    [...document.querySelectorAll(".rail button.nav")].find((b) => b.textContent.startsWith(label)).click();
  }
  function button(name, scope = document) {
    return [...scope.querySelectorAll("button")].find((b) => b.textContent === name);
  }
  // Where the box draws its text: inside its border and padding.
  function textArea(input) {
    const box = input.getBoundingClientRect();
    const style = getComputedStyle(input);
    const left = parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft);
    const top = parseFloat(style.borderTopWidth) + parseFloat(style.paddingTop);
    const right = parseFloat(style.borderRightWidth) + parseFloat(style.paddingRight);
    const bottom = parseFloat(style.borderBottomWidth) + parseFloat(style.paddingBottom);
    return { x: box.left + left, y: box.top + top, width: box.width - left - right, height: box.height - top - bottom };
  }
  const editor = () => document.querySelector(".day-editor");
  // The rows of the day editor's list under the heading \`heading\`.
  function listRows(heading) {
    const title = [...editor().querySelectorAll("h3")].find((h) => h.textContent === heading);
    return [...title.nextElementSibling.querySelectorAll(":scope > .list-row")];
  }
  // What has the keyboard, in words, and whether it is in sight in the window.
  function keyboardAt() {
    const element = document.activeElement;
    if (!element || element === document.body) return { at: "the page", inSight: false };
    const box = element.getBoundingClientRect();
    // As far as the engine brings a control reached with Tab into sight: its upper half at least.
    const inSight = box.top >= 0 && box.top + box.height / 2 <= window.innerHeight;
    if (element.labels?.length) return { at: "field " + element.labels[0].textContent, inSight };
    const row = element.closest(".list-row");
    return { at: "button " + element.textContent + (row ? " of " + row.querySelector("span").textContent : ""), inSight };
  }`;
const inPage = (body, args = []) => session.execute(`${PAGE}\n${body}`, args);

async function showView(label, ready) {
  await inPage(`nav(arguments[0]);`, [label]);
  await waitFor(() => inPage(`return !!(${ready})`), { what: `the ${label} screen` });
}

/**
 * Waits until the box with that label draws nothing but its white background (or, with `drawn`,
 * something more). A frame taken before the window shows the box (the screen before, or the box
 * mid-scroll) is another colour, so the wait is for white itself.
 */
async function boxLooks(label, { drawn = false, scope = "document" } = {}) {
  const area = await inPage(
    `const input = dateBox(arguments[0], ${scope});
     input.scrollIntoView({ block: "center" });
     return textArea(input);`,
    [label],
  );
  let seen = [];
  try {
    return await waitFor(
      () => {
        seen = coloursIn(run.mainId, area);
        const looks = drawn ? seen.length > 1 : seen.length === 1 && seen[0] === "ffffff";
        return looks ? seen : null;
      },
      { what: `the ${label} box to look ${drawn ? "filled in" : "empty"} (${JSON.stringify(area)})` },
    );
  } catch (error) {
    throw new Error(`${error.message}; the colours last seen there: ${JSON.stringify(seen)}`);
  }
}

/**
 * Gives the date box labelled `label` the keyboard and says the form it asks for while it has it (its
 * placeholder, "MM/DD/YYYY" in the United States; the same when it shows none).
 */
async function focusDateBox(label, scope = "document") {
  const hint = await inPage(`const box = dateBox(arguments[0], ${scope}); box.focus(); return box.placeholder;`, [label]);
  return hint || "MM/DD/YYYY";
}

/** A date "YYYY-MM-DD" (a day that does not exist too) written in the form `hint`, and as its digits only. */
function inForm(date, hint) {
  const [year, monthPart, day] = date.split("-");
  const text = hint.replace("YYYY", year).replace("MM", monthPart).replace("DD", day);
  return { text, digits: text.replace(/\D/g, "") };
}

const shownIn = (label, scope = "document") => inPage(`return dateBox(arguments[0], ${scope}).value;`, [label]);
const messageOf = (label, scope = "document") =>
  inPage(`return field(arguments[0], ${scope}).querySelector(".error-text")?.textContent ?? null;`, [label]);

describe("date boxes in the desktop program", () => {
  it("time off: empty Start and End show no date; a set date and a box being typed into show what they hold", async () => {
    await showView("Time off", `dateBox("Start")`);
    await boxLooks("Start");
    await boxLooks("End");
    assert.equal(await inPage(`return document.querySelector(".card .row + p.help").textContent;`), "Choose a start and an end date.");

    await inPage(`
      const input = dateBox("Start");
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "2026-03-02");
      input.dispatchEvent(new Event("input", { bubbles: true }));
      dateBox("End").focus();`);
    await boxLooks("Start", { drawn: true });
    await boxLooks("End", { drawn: true });
    assert.equal(await inPage(`return document.querySelector(".card .row + p.help").textContent;`), "Choose an end date.");
    await inPage(`document.activeElement.blur();`);
    await boxLooks("End");
  });

  it("a weekday rule's empty From and To say No start and No end, without a date under them", async () => {
    await showView("People", `document.querySelector(".person-editor section:last-of-type .assignment-row")`);
    const rule = `document.querySelector(".person-editor section:last-of-type .assignment-row")`;
    // A text box says it as its placeholder; the engine's date box in words drawn over it.
    const said = await inPage(`
      const rule = ${rule};
      return ["From", "To"].map((label) => {
        const box = dateBox(label, rule);
        return box.type === "text" ? box.placeholder : getComputedStyle(box.parentElement, "::after").content;
      });`);
    assert.deepEqual(said.map((content) => content.replace(/^"|" \/ ""$|"$/g, "")), ["No start", "No end"]);
    // With the words hidden, nothing else is drawn in the boxes.
    await inPage(`
      const style = document.createElement("style");
      style.id = "words-hidden";
      style.textContent = ".date-box input::placeholder { color: transparent !important; } .date-box::after { visibility: hidden !important; }";
      document.head.append(style);`);
    try {
      await boxLooks("From", { scope: rule });
      await boxLooks("To", { scope: rule });
    } finally {
      await inPage(`document.getElementById("words-hidden").remove();`);
    }
  });

  it("time off: a start and an end typed as digits into the empty boxes are added as YYYY-MM-DD", async () => {
    await resizeWindow(session, 1366, 900);
    await showView("Time off", `dateBox("Start")`);
    const hint = await focusDateBox("Start");
    const start = inForm("2026-12-28", hint);
    const end = inForm("2027-01-05", hint);
    // From Start, Tab goes to End and then to Note; the next Tab reaches Add.
    await session.pressKeys(start.digits, KEY.Tab, end.digits, KEY.Tab, "Typed");
    assert.deepEqual([await shownIn("Start"), await shownIn("End")], [start.text, end.text]);
    await keepScreenshot(session, "keyboard-timeoff-typed");
    await session.pressKeys(KEY.Tab, KEY.Enter);
    await waitFor(() => inPage(`return [...document.querySelectorAll("table.data td")].some((td) => td.textContent.endsWith("· Typed"));`), {
      what: "the new entry in the list",
    });
    await pageSettled(session);
    assert.equal(sql("SELECT start_date || '|' || end_date FROM time_off WHERE note = 'Typed'"), "2026-12-28|2027-01-05");
  });

  it("events: a date that does not exist gets a plain message and is not stored; the date typed next is; Add event hands the keyboard to Title", async () => {
    await showView("Events", `dateBox("Starts")`);
    await inPage(`field("Title").querySelector("input").focus();`);
    await session.pressKeys("Fire drill");
    const hint = await focusDateBox("Starts");
    const missing = inForm("2027-02-30", hint);
    await session.pressKeys(missing.digits, KEY.Tab);
    const said = await waitFor(() => messageOf("Starts"), { what: "the message under Starts" });
    assert.equal(said, `“${missing.digits}” is not a date: type ${hint}.`);
    assert.equal(await shownIn("Starts"), "");
    assert.equal(await inPage(`return button("Add event").disabled;`), true);
    await keepScreenshot(session, "keyboard-events-not-a-date");
    await pageSettled(session);
    assert.equal(sql("SELECT count(*) FROM event WHERE title = 'Fire drill'"), "0");

    await focusDateBox("Starts");
    const real = inForm("2027-03-02", hint);
    await session.pressKeys(real.digits, KEY.Tab);
    assert.equal(await messageOf("Starts"), null);
    assert.equal(await shownIn("Starts"), real.text);
    await inPage(`button("Add event").focus();`);
    await session.pressKeys(KEY.Enter);
    await waitFor(() => inPage(`return [...document.querySelectorAll(".list-row strong")].some((s) => s.textContent === "Fire drill");`), {
      what: "the new event in the list",
    });
    // Add event, disabled once it has emptied the title, hands the keyboard to the title for the next event.
    assert.equal(await inPage(`return button("Add event").disabled;`), true);
    assert.deepEqual(await inPage(`return keyboardAt();`), { at: "field Title", inSight: true });
    await pageSettled(session);
    assert.equal(sql("SELECT start_date || '|' || coalesce(end_date, 'none') FROM event WHERE title = 'Fire drill'"), "2027-03-02|none");
  });

  it("at 1024 x 700 a weekday rule's To typed as digits is written at once; a text that is no date writes nothing", async () => {
    await resizeWindow(session, 1024, 700);
    const rule = `document.querySelector(".person-editor section:last-of-type .assignment-row")`;
    await showView("People", rule);
    const hint = await focusDateBox("To", rule);
    const to = inForm("2027-06-30", hint);
    await session.pressKeys(to.digits, KEY.Tab);
    await pageSettled(session);
    assert.equal(sql("SELECT effective_from || '|' || effective_to FROM weekday_rule WHERE id = 1"), "|2027-06-30");

    await inPage(`const box = dateBox("To", ${rule}); box.focus(); box.select();`);
    await session.pressKeys("13/45/2027", KEY.Tab);
    assert.equal(await waitFor(() => messageOf("To", rule), { what: "the message under To" }), `“13/45/2027” is not a date: type ${hint}.`);
    // The box shows the stored date again.
    assert.equal(await shownIn("To", rule), to.text);
    await keepScreenshot(session, "keyboard-rule-not-a-date-1024");
    await pageSettled(session);
    assert.equal(sql("SELECT effective_from || '|' || effective_to FROM weekday_rule WHERE id = 1"), "|2027-06-30");
  });
});

describe("day editor from the keyboard in the desktop program", () => {
  async function openDay() {
    await showView("Month", `document.querySelector(".month-grid")`);
    await inPage(`document.querySelector(arguments[0]).click();`, [`.month-cell[data-date="${DAY}"]`]);
    await waitFor(() => inPage(`return !!editor() && editor().contains(document.activeElement);`), { what: "the day editor" });
  }
  /**
   * Presses Enter on the button of row `n` of a list and waits until the list has `left` rows; returns
   * the rows' texts from before.
   */
  async function pressRowButton(heading, n, left) {
    const rows = await inPage(
      `const rows = listRows(arguments[0]);
       rows[arguments[1]].querySelector("button").focus();
       return rows.map((row) => row.querySelector("span").textContent);`,
      [heading, n],
    );
    await session.pressKeys(KEY.Enter);
    await waitFor(() => inPage(`return listRows(arguments[0]).length === arguments[1];`, [heading, left]), { what: `${left} rows under ${heading}` });
    return rows;
  }
  const keyboardAt = () => inPage(`return keyboardAt();`);
  async function escapeCloses() {
    await session.pressKeys(KEY.Escape);
    await waitFor(() => inPage(`return !editor();`), { what: "Escape to close the editor" });
  }

  it("at 1024 x 700 the keyboard stays inside after Remove, Remove this date and Add event, and Escape closes it from there", async () => {
    await resizeWindow(session, 1024, 700);
    // Remove on time off: the next row's Remove, then, with no row left, the Person list of the row that adds.
    await openDay();
    const timeOff = await pressRowButton("Time off this day", 0, 1);
    assert.deepEqual(await keyboardAt(), { at: `button Remove of ${timeOff[1]}`, inSight: true });
    await pressRowButton("Time off this day", 0, 0);
    assert.deepEqual(await keyboardAt(), { at: "field Person", inSight: true });
    await escapeCloses();

    // Remove this date: the next event's button.
    await openDay();
    const events = await pressRowButton("Events", 0, 1);
    assert.deepEqual(await keyboardAt(), { at: `button Remove this date of ${events[1]}`, inSight: true });
    await escapeCloses();

    // Remove this date on the last event: the One-time event field; Add event, disabled once used: the field again.
    await openDay();
    await pressRowButton("Events", 0, 0);
    assert.deepEqual(await keyboardAt(), { at: "field One-time event", inSight: true });
    await session.pressKeys("Briefing", KEY.Tab);
    assert.deepEqual(await keyboardAt(), { at: "button Add event", inSight: true });
    await session.pressKeys(KEY.Enter);
    await waitFor(() => inPage(`return listRows("Events").length === 1;`), { what: "the new event in the editor" });
    assert.deepEqual(await keyboardAt(), { at: "field One-time event", inSight: true });
    // Tab past the last control (the disabled Add event is skipped) comes round to Close, Shift+Tab back.
    await session.pressKeys(KEY.Tab);
    assert.equal((await keyboardAt()).at, "button Close");
    await session.pressKeys([KEY.Shift, KEY.Tab]);
    assert.equal((await keyboardAt()).at, "field One-time event");
    await keepScreenshot(session, "keyboard-day-editor-1024");
    await escapeCloses();
    assert.equal(await inPage(`return document.activeElement === document.querySelector(arguments[0]);`, [`.month-cell[data-date="${DAY}"]`]), true);

    await pageSettled(session);
    assert.equal(sql(`SELECT count(*) FROM time_off WHERE end_date = '${DAY}'`), "0");
    assert.equal(sql(`SELECT group_concat(event_id) FROM event_exception WHERE date = '${DAY}'`), "1,2");
    assert.equal(sql(`SELECT start_date FROM event WHERE title = 'Briefing'`), DAY);
  });
});
