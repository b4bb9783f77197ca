// The preview's Print in the real program: window.print() opens the print dialog with the page
// setup of the PDF command, on the paper the page asks for. A web view driven by WebDriver never
// prints, so the program is started a second time on the same home folder without automation and
// used with the pointer. Under Xvfb the dialog's printer is "Print to File": answering it prints
// into the home folder's output.pdf, which shows the paper, the margins and the type sizes.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { clickAt, invokeInPage, pixelAt, pressDown, pressEnter, programPath, programWindows, startApp } from "../lib/app.mjs";
import { homeEnv, makeHome, processesUsing, removeHome } from "../lib/home.mjs";
import { pdfInfo, readSheet, sheetFaults } from "../lib/pdf.mjs";
import { waitFor } from "../lib/webdriver.mjs";
import { fixture } from "../lib/fixtures.mjs";

const PREVIEW_BACKDROP = "d7d0c4";

/** Files named output.pdf anywhere under `folder`. */
function outputs(folder) {
  return readdirSync(folder, { recursive: true })
    .filter((name) => String(name).endsWith("output.pdf"))
    .map((name) => join(folder, String(name)));
}

/** The centre of the button reading `text` inside `scope`, in the window's coordinates. */
function buttonCentre(session, scope, text) {
  return session.execute(
    `const [scope, text] = arguments;
     const b = Array.from(document.querySelectorAll(scope + ' button')).find((e) => e.textContent === text);
     const r = b.getBoundingClientRect();
     return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`,
    [scope, text],
  );
}

for (const [paper, height] of [
  ["legal", 1008],
  ["letter", 792],
]) {
  test(`Print opens the dialog on ${paper} paper with 0.2 in margins and prints the sheet at its sizes`, async () => {
    const home = makeHome();
    let program;
    try {
      // First run, driven: store the team with the paper and find where the two Print buttons are.
      const app = await startApp({ home });
      let monthPrint;
      let previewPrint;
      let backdrop;
      try {
        const { session } = app;
        await waitFor(() => session.execute("return !!document.querySelector('.wizard, .rail')"), { what: "the page", timeoutMs: 60000 });
        const data = fixture("medium");
        data.settings.paper = paper;
        const saved = await invokeInPage(session, "save_dataset_cmd", { data, clearMonths: true, skipBackup: true });
        assert.deepEqual(saved, { ok: true, value: null });
        await session.execute("window.location.reload();");
        await waitFor(() => session.execute("return !!document.querySelector('.month-grid')"), { what: "the month view", timeoutMs: 60000 });
        monthPrint = await buttonCentre(session, "header.topbar", "Print");
        await session.execute("Array.from(document.querySelectorAll('header.topbar button')).find((b) => b.textContent === 'Print').click()");
        await waitFor(() => session.execute("return !!document.querySelector('.preview-bar')"), { what: "the preview" });
        previewPrint = await buttonCentre(session, ".preview-bar", "Print");
        backdrop = { x: 4, y: previewPrint.y };
      } finally {
        await app.stop();
      }
      await waitFor(() => processesUsing(home).length === 0, { what: "the first run to end", timeoutMs: 60000 });

      // Second run, by hand: Print in the month view, then Print in the preview.
      program = spawn(programPath(), [], { cwd: home, env: homeEnv(home, { GDK_CORE_DEVICE_EVENTS: "1" }), stdio: "ignore" });
      const [main] = await waitFor(() => {
        const windows = programWindows(program.pid);
        return windows.length === 1 ? windows : null;
      }, { what: "the main window", timeoutMs: 60000 });
      await waitFor(() => {
        clickAt(main.id, monthPrint.x, monthPrint.y);
        return pixelAt(main.id, backdrop.x, backdrop.y) === PREVIEW_BACKDROP;
      }, { what: "the preview after Print in the month view", timeoutMs: 60000 });
      clickAt(main.id, previewPrint.x, previewPrint.y);
      const dialog = await waitFor(() => programWindows(program.pid).find((w) => w.id !== main.id), {
        what: "the print dialog",
        timeoutMs: 60000,
      });
      assert.equal(dialog.title, "Print");
      // The printer list has the focus and no printer is the default here: pick the first (the
      // file printer, once the printers are listed), then print.
      await waitFor(() => {
        pressDown(dialog.id);
        pressEnter(dialog.id);
        return programWindows(program.pid).length === 1;
      }, { what: "the dialog to print", timeoutMs: 60000, intervalMs: 1000 });
      const file = await waitFor(
        () => {
          const [found] = outputs(home);
          if (!found || statSync(found).size === 0 || programWindows(program.pid).length !== 1) return null;
          try {
            return pdfInfo(found) && found;
          } catch {
            return null; // still being written
          }
        },
        { what: "the printed file", timeoutMs: 60000 },
      );
      assert.deepEqual(pdfInfo(file), { pages: 1, width: 612, height });
      const sheet = readSheet(file);
      assert.match(sheet.title.map((w) => w.text).join(" "), /^\w+ \d{4}$/);
      assert.ok(sheet.cells.length >= 28, `${sheet.cells.length} days`);
      const dense = sheet.rows === 6 && sheet.cells.some((c) => c.number.size < 15);
      assert.deepEqual(sheetFaults(sheet, { bodySize: dense ? 10.5 : 12 }).slice(0, 10), []);
      // The page box starts 0.2 in (14.4 pt) from the paper's left edge: day numbers sit just inside it.
      const left = Math.min(...sheet.cells.filter((c) => c.column === 0).map((c) => c.number.left));
      assert.ok(left > 14.4 && left < 19, `first column's numbers at ${left}`);
    } finally {
      program?.kill("SIGTERM");
      await removeHome(home);
    }
  });
}
