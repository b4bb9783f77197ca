// Save as PDF in the real program: the host prints the window's page through the web view into a
// file, one portrait page of the paper's size holding the shown month's sheet.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startApp, invokeInPage } from "../lib/app.mjs";
import { pdfInfo, pdfText } from "../lib/pdf.mjs";
import { waitFor } from "../lib/webdriver.mjs";
import { fixture } from "../lib/fixtures.mjs";

const medium = fixture("medium");

let app;

before(async () => {
  app = await startApp();
});

after(async () => {
  await app?.stop();
});

/** Stores the medium dataset with the given paper and reopens the page on March 2026's print preview. */
async function showPreview(paper) {
  const { session } = app;
  await waitFor(async () => (await session.execute("return !!document.querySelector('.wizard, .rail')")), {
    what: "the page to start",
    timeoutMs: 60000,
  });
  const data = structuredClone(medium);
  data.settings.paper = paper;
  const saved = await invokeInPage(session, "save_dataset_cmd", { data, clearMonths: true, skipBackup: true });
  assert.deepEqual(saved, { ok: true, value: null });
  await session.execute("window.location.hash = '#/print/2026-03'; window.location.reload();");
  await waitFor(() => session.execute("return !!document.querySelector('.preview-bar')"), { what: "the preview", timeoutMs: 60000 });
}

/** As showPreview, then back to the month view. */
async function showMonth(paper) {
  const { session } = app;
  await showPreview(paper);
  await session.execute("document.querySelector('.preview-bar .ghost').click()");
  await waitFor(() => session.execute("return !!document.querySelector('.month-grid') && !!document.querySelector('.print-only .print-sheet')"), {
    what: "the month view with its print copy",
  });
}

for (const [paper, height] of [
  ["letter", 792],
  ["legal", 1008],
]) {
  test(`writes the month view's sheet as one ${paper} page, making missing folders`, async () => {
    await showMonth(paper);
    const file = join(app.home, "out", paper, "deeper", `March.pdf`);
    const reply = await invokeInPage(app.session, "save_schedule_pdf", { path: file, paper });
    assert.deepEqual(reply, { ok: true, value: null });
    assert.deepEqual(pdfInfo(file), { pages: 1, width: 612, height });
    const text = pdfText(file);
    assert.match(text, /March 2026/);
    assert.match(text, /Main Street Clinic/);
    assert.match(text, /Sunday\s+Monday\s+Tuesday/);
    // Shift lines of the first day, as the month view shows them.
    const firstDayLines = await app.session.execute(
      "return Array.from(document.querySelectorAll('.print-only [data-date=\"2026-03-01\"] .day-line')).map((l) => l.textContent)",
    );
    assert.ok(firstDayLines.length > 0);
    for (const line of firstDayLines.slice(0, 3)) assert.ok(text.includes(line), `missing ${line}`);
    // The main layout is not printed.
    assert.doesNotMatch(text, /Open slots/);
    const shots = process.env.DOVANTA_SCREENSHOTS;
    if (shots) {
      mkdirSync(shots, { recursive: true });
      writeFileSync(join(shots, `desktop-${paper}.pdf`), readFileSync(file));
    }
  });
}

test("writes the print preview's sheet without its bar, help or notice", async () => {
  await showPreview("letter");
  const file = join(app.home, "preview.pdf");
  const reply = await invokeInPage(app.session, "save_schedule_pdf", { path: file, paper: "letter" });
  assert.deepEqual(reply, { ok: true, value: null });
  assert.deepEqual(pdfInfo(file), { pages: 1, width: 612, height: 792 });
  const text = pdfText(file);
  assert.match(text, /March 2026/);
  for (const screenOnly of ["Print preview", "One letter page", "Save as PDF"]) assert.doesNotMatch(text, new RegExp(screenOnly));
});

test("refuses a blank path and a folder that cannot be made, writing nothing", async () => {
  const blocked = join(app.home, "a-file");
  writeFileSync(blocked, "x");
  const cases = [
    [{ path: "   ", paper: "letter" }, "Choose a file name."],
    [{ path: join(blocked, "sub", "x.pdf"), paper: "letter" }, "Could not use that folder: Not a directory (os error 20)"],
  ];
  for (const [args, text] of cases) {
    const reply = await invokeInPage(app.session, "save_schedule_pdf", args);
    assert.deepEqual(reply, { ok: false, error: text, type: "string" });
  }
  assert.equal(existsSync(join(blocked, "sub")), false);
});
