// Save as PDF from the month view's button in the real program: the save chooser proposes the
// file in the data folder, Return takes it, the host writes the PDF and the page shows its notice;
// a closed chooser shows nothing, and a refused write shows the page's own sentence. From the print
// preview the notice stands in the preview's column.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import { answerWindow, otherWindow, startWithDataset } from "../lib/app.mjs";
import { resizeWindow } from "../lib/layout.mjs";
import { keepScreenshot } from "../lib/shots.mjs";
import { pdfInfo } from "../lib/pdf.mjs";
import { waitFor } from "../lib/webdriver.mjs";
import { fixture } from "../lib/fixtures.mjs";

const medium = fixture("medium");

let app;
let pid;
let mainId;

before(async () => {
  ({ app, pid, mainId } = await startWithDataset(medium));
});

after(async () => {
  await app?.stop();
});

const pageText = (selector) =>
  app.session.execute("const el = document.querySelector(arguments[0]); return el ? el.textContent : null;", [selector]);

/** Clicks the month view's Save as PDF and waits for the chooser window. */
async function openChooser() {
  await app.session.execute("Array.from(document.querySelectorAll('.topbar button')).find((b) => b.textContent === 'Save as PDF').click()");
  const chooser = await otherWindow(pid, mainId, { what: "the save chooser" });
  assert.equal(chooser.title, "Save the calendar as a PDF");
  return chooser;
}

const takeProposedFile = (chooser) => answerWindow(pid, chooser.id, { what: "the chooser to take the file" });

async function currentMonth() {
  return app.session.execute("const d = new Date(); return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}`;");
}

test("Return takes the proposed file in the data folder, and the notice names it", async () => {
  const month = await currentMonth();
  await takeProposedFile(await openChooser());
  const notice = await waitFor(() => pageText(".pdf-saved"), { what: "the notice", timeoutMs: 60000 });
  assert.equal(notice, `Saved Schedule-${month}.pdf.Open fileOpen folder`);
  const file = join(app.home, "Documents", "Dovanta", `Schedule-${month}.pdf`);
  assert.ok(existsSync(file), file);
  assert.equal(pdfInfo(file).pages, 1);
  assert.equal(await pageText(".topbar .primary:last-child"), "Save as PDF");
});

test("a closed chooser clears the notice and shows nothing", async () => {
  await answerWindow(pid, (await openChooser()).id, { by: "close", what: "the chooser to close" });
  await waitFor(async () => (await pageText(".pdf-saved")) === null, { what: "the notice to go" });
  assert.equal(await pageText(".topbar .primary:last-child"), "Save as PDF");
});

test("Save as PDF from the print preview shows its notice at the left edge of the preview's bar, help and sheet, at 1366 x 900 and 1024 x 700", async () => {
  const { session } = app;
  const month = await currentMonth();
  // The file of the first test would make the chooser ask about replacing it.
  rmSync(join(app.home, "Documents", "Dovanta", `Schedule-${month}.pdf`), { force: true });
  await session.execute("Array.from(document.querySelectorAll('.topbar button')).find((b) => b.textContent === 'Print').click()");
  await waitFor(() => session.execute("return !!document.querySelector('.preview-bar')"), { what: "the print preview" });
  await resizeWindow(session, 1366, 900);
  await session.execute("Array.from(document.querySelectorAll('.preview-bar button')).find((b) => b.textContent === 'Save as PDF').click()");
  await takeProposedFile(await otherWindow(pid, mainId, { what: "the save chooser" }));
  const notice = await waitFor(() => pageText(".preview-frame .pdf-saved"), { what: "the notice", timeoutMs: 60000 });
  assert.equal(notice, `Saved Schedule-${month}.pdf.Open fileOpen folder`);

  const lefts = () =>
    session.execute(`
      const left = (selector) => Math.round(document.querySelector(selector).getBoundingClientRect().left * 10) / 10;
      return {
        bar: left(".preview-bar"),
        help: left(".preview-bar + .help"),
        notice: left(".preview-frame .pdf-saved"),
        sheet: left(".preview-frame .print-sheet"),
      };`);
  try {
    for (const [n, [width, height]] of [[1366, 900], [1024, 700], [1366, 900]].entries()) {
      await resizeWindow(session, width, height);
      await keepScreenshot(session, `pdf-notice-${n}-${width}x${height}`);
      const at = await lefts();
      const apart = Object.entries(at).filter(([, left]) => Math.abs(left - at.bar) > 1);
      assert.deepEqual(apart, [], `at ${width} x ${height} (step ${n + 1}): ${JSON.stringify(at)}`);
    }
  } finally {
    // The next test starts from the month view.
    await session.execute("Array.from(document.querySelectorAll('.preview-bar button')).find((b) => b.textContent === 'Back').click()");
    await waitFor(() => session.execute("return !!document.querySelector('.month-grid')"), { what: "the month view" });
  }
});

test("a write the host refuses shows the page's own sentence", async (t) => {
  const month = await currentMonth();
  // The data folder takes no new file (immutable, which holds for root too): the print's own file
  // cannot be made there.
  const folder = join(app.home, "Documents", "Dovanta");
  const taken = join(folder, `Schedule-${month}.pdf`);
  rmSync(taken, { force: true });
  const before = readdirSync(folder).sort();
  try {
    execFileSync("chattr", ["+i", folder], { stdio: "ignore" });
  } catch {
    t.skip("this file system or user cannot make a folder immutable");
    return;
  }
  try {
    await takeProposedFile(await openChooser());
    const notice = await waitFor(() => pageText(".pdf-saved"), { what: "the notice", timeoutMs: 60000 });
    assert.equal(notice, "Could not save the PDF.");
  } finally {
    execFileSync("chattr", ["-i", folder]);
  }
  assert.deepEqual(readdirSync(folder).sort(), before, "nothing was added to the folder");
});
