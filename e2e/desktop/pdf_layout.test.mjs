// The PDF of the real program read back word by word: every line of a day stays in its cell,
// stacked without gaps, at the sheet's own type sizes, for full months of a 40-person and a
// 300-person team on both papers; long names break between their words or after a hyphen only. The
// checks read `pdftotext` boxes and the grid's rules.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { startApp, invokeInPage } from "../lib/app.mjs";
import { brokenNameWords, pdfInfo, pdfWords, readSheet, sheetFaults } from "../lib/pdf.mjs";
import { waitFor } from "../lib/webdriver.mjs";
import { fixture, LONG_NAMES, withNamesOnLeave } from "../lib/fixtures.mjs";
import { keepFile, keepScreenshot } from "../lib/shots.mjs";

let app;
before(async () => {
  app = await startApp();
  await waitFor(() => app.session.execute("return !!document.querySelector('.wizard, .rail')"), {
    what: "the page to start",
    timeoutMs: 60000,
  });
});
after(async () => {
  await app?.stop();
});

/** Stores `data` (a fixture's name, or a dataset) with `paper` and shows the print preview of `month`; returns whether the sheet is dense. */
async function showPreview(data, paper, month) {
  const { session } = app;
  if (typeof data === "string") data = fixture(data);
  data.settings.paper = paper;
  const saved = await invokeInPage(session, "save_dataset_cmd", { data, clearMonths: true, skipBackup: true });
  assert.deepEqual(saved, { ok: true, value: null });
  // The old page is marked so that only the reloaded one can answer.
  await session.execute(`window.__replaced = true; window.location.hash = '#/print/${month}'; window.location.reload();`);
  await waitFor(() => session.execute(`return !window.__replaced && !!document.querySelector('.sheet-wrap .print-sheet.${paper}')`), {
    what: "the preview",
    timeoutMs: 60000,
  });
  return session.execute("return document.querySelector('.sheet-wrap .print-sheet').classList.contains('dense')");
}

// March 2026 has five weeks, August 2026 six (a dense sheet when a day holds seven lines or more).
for (const name of ["medium", "large"]) {
  for (const paper of ["letter", "legal"]) {
    test(`the ${name} team's March and August on ${paper}: lines whole, in their cells, at the sheet's sizes`, async () => {
      for (const [month, rows] of [
        ["2026-03", 5],
        ["2026-08", 6],
      ]) {
        const dense = await showPreview(name, paper, month);
        const file = join(app.home, `${name}-${month}-${paper}.pdf`);
        const reply = await invokeInPage(app.session, "save_schedule_pdf", { path: file, paper });
        assert.deepEqual(reply, { ok: true, value: null });
        const sheet = readSheet(file);
        assert.equal(sheet.rows, rows, `${month}: rows`);
        assert.equal(sheet.cells.length, 31, `${month}: day numbers`);
        assert.ok(sheet.cells.every((c) => c.lines.length > 0), `${month}: a day without lines`);
        assert.equal(sheet.title.map((w) => w.text).join(" "), month === "2026-03" ? "March 2026" : "August 2026");
        assert.deepEqual(sheetFaults(sheet, { bodySize: dense ? 10.5 : 12 }).slice(0, 10), [], `${month} on ${paper}`);
      }
    });
  }
}

const DOUBLE_NAMES = LONG_NAMES.filter((name) => name.includes("-"));

test("names on every day of a month break on paper between their words or after a hyphen, on one page at the sheet's body size", async () => {
  const now = new Date();
  const month = `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, "0")}`;
  // The double names alone, without shifts, so that every line of each day fits its cell.
  const data = withNamesOnLeave(fixture("small"), "VAC", DOUBLE_NAMES);
  data.shifts = [];
  data.assignments = [];
  const dense = await showPreview(data, "letter", month);
  assert.equal(dense, false);
  await keepScreenshot(app.session, "pdf-names-preview");
  const file = join(app.home, `names-${month}.pdf`);
  assert.deepEqual(await invokeInPage(app.session, "save_schedule_pdf", { path: file, paper: "letter" }), { ok: true, value: null });
  keepFile(file, "pdf-names.pdf");
  assert.equal(pdfInfo(file).pages, 1);
  // The names' words as printed: the last part of each double name stands on every day.
  const words = pdfWords(file).filter((w) => DOUBLE_NAMES.some((name) => name.includes(w.text)) && w.text.length > 1);
  assert.deepEqual(brokenNameWords(words, DOUBLE_NAMES), [], "words broken inside");
  const days = new Date(now.getFullYear(), now.getMonth() + 1, 0).getDate();
  assert.ok(words.filter((w) => w.text.endsWith("Ñúñez")).length >= days, `the names' words on paper: ${words.map((w) => w.text).slice(0, 12)}`);
  assert.deepEqual([...new Set(words.map((w) => w.size.toFixed(1)))], ["12.0"], "the names' type size");
});
