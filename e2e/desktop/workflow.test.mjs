// A planner's first month in the real program, start to finish: the setup wizard, a new person with
// an assignment and a weekday rule, a new shift and rotation, time off, a repeating event, Build and
// Rebuild, a day edit, filling the open slot, the review, the print preview with Save as PDF and an
// off-PC copy; then the window is closed, and a second start in the same home finds all of it, the
// close backup included, and restores that backup over a later edit.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, test } from "node:test";
import { answerWindow, closeWindow, invokeInPage, isRunning, otherWindow, programPath, programPid, programWindows } from "../lib/app.mjs";
import { homeEnv, makeHome, removeHome } from "../lib/home.mjs";
import { pdfInfo, pdfText } from "../lib/pdf.mjs";
import { startDriver, waitFor } from "../lib/webdriver.mjs";

const sql = (file, query) => execFileSync("sqlite3", [file, query], { encoding: "utf8" }).trim();

// Set DOVANTA_SHOTS to a folder to keep a screenshot of every stage.
const shotsDir = process.env.DOVANTA_SHOTS;

// Page helpers: find a labelled field or a button by its text and use it as the planner does.
const PAGE_HELPERS = `
  const within = (scope) => (scope ? document.querySelector(scope) : document);
  // A field's label holds its control, or names it by its id (the date boxes, the day editor).
  function field(label, scope, n = 0) {
    const labels = [...within(scope).querySelectorAll("label.field, .field > label[for]")].filter((l) => l.firstChild.textContent.trim() === label);
    if (!labels[n]) throw new Error("no field " + label);
    return labels[n].htmlFor ? document.getElementById(labels[n].htmlFor) : labels[n].querySelector("input, select, textarea");
  }
  function setValue(element, value) {
    const proto = element instanceof HTMLSelectElement ? HTMLSelectElement.prototype
      : element instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, "value").set.call(element, value);
    element.dispatchEvent(new Event(element instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
  }
  function typeInto(label, value, scope, n) { setValue(field(label, scope, n), value); }
  function chooseText(select, text) {
    const option = [...select.options].find((o) => o.textContent === text);
    if (!option) throw new Error("no option " + text);
    setValue(select, option.value);
  }
  function button(name, scope) {
    const found = [...within(scope).querySelectorAll("button")].find((b) => b.textContent.trim() === name);
    if (!found) throw new Error("no button " + name);
    return found;
  }
  function press(name, scope) { button(name, scope).click(); }
  function navButton(label) {
    const found = [...document.querySelectorAll(".rail button")].find((b) => b.querySelector("span").textContent === label);
    if (!found) throw new Error("no rail item " + label);
    return found;
  }
  function nav(label) { navButton(label).click(); }
  function heading() { return document.querySelector(".topbar h1, .preview-bar h1, .wizard h2")?.textContent ?? null; }
  function gridLines() {
    const days = {};
    for (const cell of document.querySelectorAll(".month-grid .month-cell")) {
      days[cell.querySelector(".num").textContent] = [...cell.querySelectorAll(".line")].map((l) => l.textContent);
    }
    return days;
  }`;

let run;

after(async () => {
  await run?.stop();
  if (run?.home) await removeHome(run.home);
});

/** Starts the program in `home` (kept afterwards) and waits for its page; returns the running program. */
async function startIn(home) {
  const driver = await startDriver({ env: homeEnv(home, { GDK_CORE_DEVICE_EVENTS: "1" }) });
  let session;
  try {
    session = await driver.newSession({ "webkitgtk:browserOptions": { binary: programPath(), args: ["--automation"] } });
    await session.setTimeouts({ script: 30000 });
  } catch (error) {
    await driver.stop();
    throw error;
  }
  const pid = await waitFor(() => programPid(home), { what: "the program's process", timeoutMs: 60000 });
  const [{ id: mainId }] = await waitFor(() => {
    const windows = programWindows(pid);
    return windows.length === 1 ? windows : null;
  }, { what: "the main window", timeoutMs: 60000 });
  await session.setWindowRect({ width: 1280, height: 860 });
  await waitFor(() => session.execute("return !!document.querySelector('.wizard, .rail')"), { what: "the page", timeoutMs: 60000 });
  let stopped = false;
  return {
    home,
    session,
    pid,
    mainId,
    inPage: (body, args = []) => session.execute(`${PAGE_HELPERS}\n${body}`, args),
    async shot(name) {
      if (!shotsDir) return;
      console.error(`${new Date().toISOString()} ${name}`);
      mkdirSync(shotsDir, { recursive: true });
      writeFileSync(join(shotsDir, `${name}.png`), await session.screenshot());
    },
    /** Closes the window from its title bar and waits for the program to end by itself. */
    async closeFromTitleBar() {
      closeWindow(mainId);
      await waitFor(() => !isRunning(pid), { what: "the program to end", timeoutMs: 60000 });
      stopped = true;
      await session.delete();
      await driver.stop();
    },
    async stop() {
      if (stopped) return;
      stopped = true;
      await session.delete();
      await driver.stop();
    },
  };
}

const secondWindow = (what) => otherWindow(run.pid, run.mainId, { what });
const answerWithReturn = (window, what) => answerWindow(run.pid, window.id, { what });

const stored = async () => {
  const reply = await invokeInPage(run.session, "load_state", {});
  assert.ok(reply.ok, reply.error);
  return reply.value;
};

/** Waits until the page body returns a truthy value; a timeout reports what the page showed. */
async function until(what, body, args = [], timeoutMs = 20000) {
  try {
    return await waitFor(() => run.inPage(body, args), { what, timeoutMs });
  } catch (error) {
    const shown = await run.session
      .execute("return (document.querySelector('.modal') ?? document.querySelector('main, .page') ?? document.body).innerText")
      .catch(() => "(page gone)");
    await run.shot("failure").catch(() => undefined);
    error.message += `\n--- the page showed:\n${String(shown).slice(0, 4000)}`;
    throw error;
  }
}

async function openView(label, title) {
  await run.inPage("nav(arguments[0])", [label]);
  await until(`the ${label} screen`, "return heading() === arguments[0]", [title]);
}

test("a planner's month from the first start to a second start in the same home", { timeout: 240000 }, async () => {
  run = await startIn(makeHome("dovanta-workflow-"));
  const { inPage } = run;
  const dataDir = join(run.home, "Documents", "Dovanta");
  const [month, monthName] = await inPage(
    "const d = new Date(); return [`${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}`, d.toLocaleString('en-US', { month: 'long' }) + ' ' + d.getFullYear()]",
  );
  const day = (n) => `${month}-${String(n).padStart(2, "0")}`;

  // The setup wizard: five steps, IDs for the three default rows, then Finish.
  await until("the wizard", "return !!document.querySelector('.wizard')", [], 60000);
  await run.shot("01-wizard");
  await inPage("typeInto('Subtitle', 'North ward', '.wizard')");
  await inPage("press('Next', '.wizard')");
  await inPage("press('Next', '.wizard')");
  await inPage("['1', '2', '3'].forEach((id, n) => typeInto('ID', id, '.wizard', n))");
  await inPage("press('Next', '.wizard')");
  // The two full-timers take the two Pitman crews, so that one works while the other is off.
  await inPage("const crews = [...document.querySelectorAll('.wizard label.field')].filter((l) => l.firstChild.textContent === 'Crew').map((l) => l.querySelector('select')).filter(Boolean); chooseText(crews[1], 'X')");
  await inPage("press('Next', '.wizard')");
  await until("the wizard's preview", "return !!document.querySelector('.wizard .print-sheet')");
  await run.shot("02-wizard-preview");
  await inPage("press('Finish', '.wizard')");
  await until("the month view", "return !!document.querySelector('.month-grid')", [], 30000);
  assert.equal(await inPage("return heading()"), monthName);
  await run.shot("03-month-after-wizard");
  assert.match(await inPage("return document.querySelector('.banner')?.textContent ?? ''"), /has not been made yet/, "a new schedule reminds of an off-PC copy");
  // An edit's save follows the frame that shows it: wait for it rather than read at once.
  const afterWizard = await waitFor(async () => {
    const now = await stored();
    return now.data.settings.wizardDone ? now : null;
  }, { what: "the finished wizard to be saved" });
  assert.deepEqual(afterWizard.data.people.map((p) => p.badge), ["1", "2", "3"]);
  assert.deepEqual(afterWizard.data.assignments.map((a) => [a.personId, a.crewLabel, a.phase]), [[1, "Y", 0], [2, "X", 7]]);
  const firstGrid = await inPage("return gridLines()");
  for (const [n, lines] of Object.entries(firstGrid)) {
    assert.equal(lines.filter((line) => /^[12] A$/.test(line)).length, 1, `day ${n}: one of the two crews works A: ${lines}`);
  }

  // People: a new part-timer on 4-on-4-off through the rotation menu, always off on Sundays.
  await openView("People", "People");
  await inPage("typeInto('ID (required)', '4'); typeInto('Name', 'Dana Reyes'); chooseText(field('Employment'), 'Part-time'); press('Add')");
  await until("the new person's editor", "return document.querySelector('.person-editor h2')?.textContent === '4'");
  await inPage("press('Add assignment', '.person-editor')");
  await until("the assignment row", "return !!document.querySelector('.person-editor .rotation-menu button')");
  await inPage("document.querySelector('.person-editor .rotation-menu button').click()");
  await until("the rotation list", "return !!document.querySelector('.rotation-menu-list')");
  await run.shot("04-people-rotation-menu");
  await inPage("press('4-on-4-off', '.rotation-menu-list')");
  await until("the chosen rotation", "return document.querySelector('.person-editor .rotation-menu button').textContent === '4-on-4-off'");
  await inPage("chooseText(field('Shift', '.person-editor .assignment-row'), 'B')");
  await inPage("press('Add weekday rule', '.person-editor')");
  await until("the weekday rule row", "return !!field('Kind', '.person-editor')");
  await inPage("chooseText(field('Weekday', '.person-editor'), 'Sunday'); chooseText(field('Kind', '.person-editor'), 'Always off')");
  await run.shot("05-people");
  let { data } = await stored();
  const dana = data.people.find((p) => p.badge === "4");
  assert.deepEqual([dana.name, dana.employment, dana.active], ["Dana Reyes", "part", true]);
  const fourOnFour = data.rotations.find((r) => r.name === "4-on-4-off");
  assert.ok(fourOnFour, "choosing a preset in the menu adds its rotation");
  await waitFor(async () => {
    const { data: now } = await stored();
    const own = now.assignments.filter((a) => a.personId === dana.id);
    return own.length === 1 && own[0].rotationId === fourOnFour.id && own[0].shiftId === now.shifts.find((s) => s.code === "B").id;
  }, { what: "Dana's assignment on 4-on-4-off, shift B" });
  await waitFor(async () => {
    const rules = (await stored()).data.weekdayRules.filter((r) => r.personId === dana.id);
    return rules.length === 1 && rules[0].weekday === 0 && rules[0].kind === "always_off";
  }, { what: "the weekday rule to be saved" });

  // Shifts: a new shift C, a new rotation from the week-on/week-off preset, one pattern day toggled.
  await openView("Shifts", "Shifts and rotations");
  await inPage("typeInto('Code', 'D', '.shifts-view form'); press('Add shift')");
  await until("the new shift row", "return [...document.querySelectorAll('.shift-row .code')].some((c) => c.textContent === 'D')");
  await inPage("press('New rotation')");
  await until("the preset chooser", "return !!document.querySelector('.chooser')");
  await inPage("[...document.querySelectorAll('.chooser button.choice')].find((b) => b.querySelector('strong').textContent === 'Week on / week off').click()");
  await until("the new rotation's editor", "return document.querySelector('.editor-section h2')?.textContent === 'Editing: Week on / week off'");
  const patternBefore = await inPage("return [...document.querySelectorAll('.pattern button')].map((b) => b.getAttribute('aria-pressed')).join()");
  await inPage("document.querySelectorAll('.pattern button')[0].click()");
  await until("the toggled day", "return document.querySelectorAll('.pattern button')[0].getAttribute('aria-pressed') !== arguments[0]", [
    patternBefore.split(",")[0],
  ]);
  await run.shot("06-shifts");
  const toggledDay = patternBefore.split(",")[0] === "true" ? "0" : "1";
  const weekOn = await waitFor(async () => {
    const rotation = (await stored()).data.rotations.find((r) => r.name === "Week on / week off");
    return rotation?.pattern[0] === toggledDay ? rotation : null;
  }, { what: "the toggled pattern day to be saved" });
  ({ data } = await stored());
  assert.ok(data.shifts.some((s) => s.code === "D" && s.active));
  assert.equal(weekOn.pattern.slice(1), "11111110000000".slice(1));

  // The month as the rotation gives it: person 1's first working day from the 3rd on gets time off.
  await openView("Month", monthName);
  const before = await inPage("return gridLines()");
  const offDay = Object.keys(before).map(Number).find((n) => n >= 3 && before[n].some((line) => /^1 /.test(line)));
  assert.ok(offDay, `person 1 works some day: ${JSON.stringify(before)}`);
  const offLine = before[offDay].find((line) => /^1 /.test(line));

  // Time off: person 1, VAC, for that one day.
  await openView("Time off", "Time off");
  await inPage("chooseText(field('Person'), '1'); typeInto('Start', arguments[0]); typeInto('End', arguments[0]); typeInto('Note', 'Dentist')", [day(offDay)]);
  await until("Add to be enabled", "return !button('Add').disabled");
  await inPage("press('Add')");
  await until("the time-off row", "return document.querySelectorAll('table.data tbody tr').length === 1");
  await run.shot("07-timeoff");

  // Events: a weekly staff meeting; the form starts on Tuesday, Thursday is added.
  await openView("Events", "Events");
  await inPage("typeInto('Title', 'Staff meeting'); typeInto('Starts', arguments[0]); chooseText(field('Repeats'), 'Weekly')", [day(1)]);
  await until("the weekday toggles", "return button('Tue').getAttribute('aria-pressed') === 'true'");
  await inPage("press('Thu'); press('Add event')");
  await until("the event in the list", "return document.querySelector('.list-row strong')?.textContent === 'Staff meeting'");
  await run.shot("08-events");

  // Month view: the time off opens person 1's slot, the meeting shows on Tuesdays; Build, then Rebuild with OK.
  await openView("Month", monthName);
  const built = await inPage("return gridLines()");
  assert.ok(!built[offDay].includes(offLine), `day ${offDay} still shows ${offLine}`);
  for (const [n, lines] of Object.entries(built)) {
    const weekday = new Date(`${day(n)}T12:00`).getDay();
    assert.equal(lines.includes("Staff meeting"), weekday === 2 || weekday === 4, `day ${n}: ${lines}`);
    if (weekday === 0) assert.ok(!lines.includes("4 B"), `Dana is always off on Sunday ${n}: ${lines}`);
  }
  assert.ok(Object.values(built).some((lines) => lines.includes("4 B")), "Dana works B on her rotation days");
  assert.ok(await inPage("return document.querySelectorAll('.panel .gap-row').length >= 1"), "the open slot is listed");
  await inPage("press('Build month', '.topbar')");
  await until("the build message", "return document.querySelector('.status-row').textContent.includes('Month built and saved.')");
  assert.equal(programWindows(run.pid).length, 1, "the first build asks nothing");
  await inPage("press('Rebuild month', '.topbar')");
  await answerWithReturn(await secondWindow("the rebuild question"), "the question to take OK");
  await until("the rebuild message", "return document.querySelector('.status-row').textContent.includes('Month rebuilt and saved.')");
  assert.deepEqual(Object.keys((await stored()).months), [month]);
  await run.shot("09-month-built");

  // A day edit from the grid: the part-timer 3 takes an open B; the saved month follows at once.
  const beforeEdit = await inPage("return gridLines()");
  const editDay = Object.keys(beforeEdit).map(Number).find((n) => n !== offDay && beforeEdit[n].includes("Open B"));
  await inPage("[...document.querySelectorAll('.month-grid .month-cell')].find((c) => c.querySelector('.num').textContent === String(arguments[0])).click()", [editDay]);
  await until("the day editor", "return !!document.querySelector('.day-editor')");
  await run.shot("10-day-editor");
  const shiftLabels = await inPage("return [...document.querySelectorAll('.day-editor .field > label')].map((l) => l.textContent)");
  assert.ok(shiftLabels.includes("B — now Open B"), JSON.stringify(shiftLabels));
  await inPage(
    "const label = [...document.querySelectorAll('.day-editor .field > label')].find((l) => l.textContent === 'B — now Open B'); chooseText(document.getElementById(label.htmlFor), '3')",
  );
  await until("the editor to show the change", "return [...document.querySelectorAll('.day-editor .field > label')].some((l) => l.textContent === 'B — now 3 B (edited)')");
  await inPage("press('Close', '.day-editor')");
  await until("the edited line", "return !document.querySelector('.day-editor') && gridLines()[arguments[0]].includes('3 B')", [editDay]);
  await waitFor(async () => {
    const saved = (await stored()).months[month];
    return saved?.built.days.find((d) => d.date === day(editDay))?.lines.some((line) => line.text === "3 B");
  }, { what: "the saved month to carry the day edit" });

  // Gaps lists the open A of the day off; Place on the month view fills it with the part-timer.
  const gapCount = await inPage("return Number(navButton('Gaps').querySelector('.badge')?.textContent ?? 0)");
  await openView("Gaps", `Open slots · ${monthName}`);
  const gaps = await inPage("return [...document.querySelectorAll('.card li')].map((li) => li.textContent)");
  assert.equal(gaps.length, gapCount, "the rail counts what Gaps lists");
  assert.ok(gaps.includes(`${day(offDay)}: A`), JSON.stringify(gaps));
  await run.shot("11-gaps");
  await inPage("press('Fill them on the month')");
  await until("the month view", "return !!document.querySelector('.month-grid')");
  const slotTitle = await inPage(
    "return [...document.querySelectorAll('.panel .gap-row strong')].map((s) => s.textContent).find((t) => t.includes(arguments[0]))",
    [`${day(offDay).slice(5).replace("-", "/")}: A`],
  );
  assert.ok(slotTitle, "the open slots panel lists the day off's A");
  const slotRow = `[...document.querySelectorAll('.panel .gap-row')].find((r) => r.querySelector('strong').textContent === arguments[0])`;
  await inPage(`const select = ${slotRow}.querySelector('select'); select.focus()`, [slotTitle]);
  await until("the person options", `return ${slotRow}.querySelector('select').options.length > 1`, [slotTitle]);
  await inPage(`chooseText(${slotRow}.querySelector('select'), '3'); ${slotRow}.querySelector('button').click()`, [slotTitle]);
  await until("the slot to be filled", `return !${slotRow} && gridLines()[arguments[1]].includes('3 A')`, [slotTitle, String(offDay)]);
  await run.shot("12-placed");
  await waitFor(async () => {
    const saved = (await stored()).months[month];
    return saved?.built.days.find((d) => d.date === day(offDay))?.lines.some((line) => line.text === "3 A");
  }, { what: "the saved month to carry the fill" });

  // Review: what remains flagged, each with a way to its day.
  await openView("Review", `Review · ${monthName}`);
  await run.shot("13-review");
  const reviewed = await inPage("return [...document.querySelectorAll('.page h2, .page .flag-row')].map((e) => e.textContent)");
  assert.ok(reviewed.includes("Open slots"), "B2, C and D stay open");
  assert.ok(!reviewed.some((t) => t.startsWith(`${day(offDay)}A is open`)), `the filled slot is no longer flagged: ${reviewed}`);
  assert.ok(reviewed.some((t) => t.startsWith(`${day(offDay)}D is open`)), "an open slot of that day is still listed");

  // Print preview and Save as PDF through the native chooser.
  await openView("Month", monthName);
  await inPage("press('Print', '.topbar')");
  await until("the print preview", "return heading() === 'Print preview' && !!document.querySelector('.sheet-wrap .print-sheet')");
  await run.shot("14-print-preview");
  const sheetText = await inPage("return document.querySelector('.sheet-wrap .print-sheet').textContent");
  assert.ok(sheetText.includes("North ward"), "the sheet carries the subtitle");
  assert.ok(sheetText.includes("Staff meeting"), "the sheet carries the event");
  await inPage("press('Save as PDF', '.preview-bar')");
  const chooser = await secondWindow("the save chooser");
  assert.equal(chooser.title, "Save the calendar as a PDF");
  await answerWithReturn(chooser, "the chooser to take the file");
  const notice = await until("the saved notice", "return document.querySelector('.pdf-saved')?.textContent", [], 40000);
  assert.equal(notice, `Saved Schedule-${month}.pdf.Open fileOpen folder`);
  const pdf = join(dataDir, `Schedule-${month}.pdf`);
  assert.equal(pdfInfo(pdf).pages, 1);
  // The text layer runs a person's label and code together, so blanks are left out of the comparison.
  const printed = pdfText(pdf).replace(/\s+/g, "");
  for (const text of [monthName, "North ward", "Staff meeting", "3 A", "3 B", "1 VAC"]) {
    assert.ok(printed.includes(text.replace(/\s+/g, "")), `the PDF shows ${text}`);
  }
  await run.shot("15-pdf-saved");
  await inPage("press('Back', '.preview-bar')");

  // Settings: Back up now into a folder that does not exist yet.
  await openView("Settings", "Settings and backup");
  const offPc = join(run.home, "usb", "rota");
  await inPage("typeInto('Off-PC folder', arguments[0]); ", [offPc]);
  await until("the folder to be kept", "return field('Off-PC folder').value === arguments[0]", [offPc]);
  await inPage("press('Back up now')");
  const copied = await until("the copy's message", "return [...document.querySelectorAll('#backups p.help')].map((p) => p.textContent).find((t) => t.startsWith('Copied to ')) ?? null");
  const copy = copied.slice("Copied to ".length);
  assert.ok(copy.startsWith(`${offPc}/dovanta-`), copy);
  assert.equal(sql(copy, "PRAGMA integrity_check"), "ok");
  assert.equal(sql(copy, "SELECT count(*) FROM person"), "4");
  await run.shot("16-settings");


  // Close from the title bar: every queued edit lands, and the close backup is written.
  const lastSeen = await stored();
  await openView("Month", monthName);
  assert.equal(await inPage("return document.querySelector('.banner')"), null, "the copy ends the reminder");
  const grid = await inPage("return gridLines()");
  await run.closeFromTitleBar();
  const closeBackup = join(dataDir, "backup", "dovanta-backup.sqlite");
  assert.ok(existsSync(closeBackup), "the close backup exists");
  assert.equal(sql(closeBackup, "PRAGMA integrity_check"), "ok");
  assert.equal(sql(closeBackup, "SELECT count(*) FROM person"), "4");

  // A second start in the same home finds everything as it was left.
  run = await startIn(run.home);
  await until("the month view", "return !!document.querySelector('.month-grid')", [], 60000);
  await run.shot("17-second-start");
  const again = await stored();
  assert.deepEqual(again.data, lastSeen.data);
  assert.deepEqual(again.months, lastSeen.months);
  assert.deepEqual(await run.inPage("return gridLines()"), grid);
  assert.equal(await run.inPage("return document.querySelector('.topbar .accent').textContent"), "Rebuild month");
  assert.doesNotMatch(await run.inPage("return document.querySelector('.status-row').textContent"), /Rules have changed/);

  // Restore that copy puts the close backup back over a later edit.
  await openView("Settings", "Settings and backup");
  await until("the close backup's line", "return !!button('Restore that copy')");
  await run.inPage("typeInto('Subtitle', 'Changed')");
  await waitFor(async () => (await stored()).data.settings.subtitle === "Changed", { what: "the edit to be saved" });
  await run.inPage("press('Restore that copy')");
  await until("the restore's message", "return [...document.querySelectorAll('#backups p.help')].some((p) => p.textContent === 'Restored the on-close backup.')");
  assert.equal(await run.inPage("return field('Subtitle').value"), "North ward");
  const restored = await stored();
  assert.deepEqual(restored.data, lastSeen.data);
  assert.deepEqual(restored.months, lastSeen.months);
  await openView("Month", monthName);
  assert.deepEqual(await run.inPage("return gridLines()"), grid);
  await run.shot("18-restored");
});
