// Save as PDF in the real program: the host prints the window's page through the web view into a
// file, one portrait page of the paper's size holding the shown month's sheet. The file named is
// the file written: a link at the name, there before or put there during the print, is replaced
// by the PDF, and "Open file" opens that PDF.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, existsSync, lstatSync, mkdirSync, readdirSync, readFileSync, renameSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startApp, invokeInPage, slowDataFileEnv } from "../lib/app.mjs";
import { makeHome, removeHome } from "../lib/home.mjs";
import { pdfInfo, pdfText } from "../lib/pdf.mjs";
import { waitFor } from "../lib/webdriver.mjs";
import { fixture } from "../lib/fixtures.mjs";

const medium = fixture("medium");

const home = makeHome();
// Syncs of files in this folder wait while the hold file exists: the test holds the PDF there,
// between its print and its taking the chosen name.
const heldFolder = join(home, "held");
const hold = join(home, "hold");
const opened = join(home, "opened");

let app;

/** A stand-in PDF viewer, the default for PDF files in `home`: it notes each file it is given in `opened`. */
function installPdfViewer() {
  const viewer = join(home, "viewer.sh");
  writeFileSync(viewer, `#!/bin/sh\nprintf '%s\\n' "$@" >> '${opened}'\n`);
  chmodSync(viewer, 0o755);
  mkdirSync(join(home, ".local", "share", "applications"), { recursive: true });
  writeFileSync(
    join(home, ".local", "share", "applications", "dovanta-test-viewer.desktop"),
    `[Desktop Entry]\nType=Application\nName=Test viewer\nExec=${viewer} %f\nMimeType=application/pdf;\n`,
  );
  writeFileSync(join(home, ".config", "mimeapps.list"), "[Default Applications]\napplication/pdf=dovanta-test-viewer.desktop\n");
}

before(async () => {
  installPdfViewer();
  mkdirSync(heldFolder);
  app = await startApp({ home, env: { ...slowDataFileEnv(), DOVANTA_SLOW_SYNC_PATH: `${heldFolder}/`, DOVANTA_SLOW_SYNC_HOLD: hold } });
});

after(async () => {
  await app?.stop();
  await removeHome(home);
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

/** Starts Save as PDF of `path` from the page without waiting; returns a probe for its reply (null until it comes). */
async function startPdfSave(path) {
  await app.session.execute(
    `window.__pdfReply = null;
     window.__DOVANTA_IPC__.invoke("save_schedule_pdf", { path: arguments[0], paper: "letter" }).then(
       (value) => { window.__pdfReply = { ok: true, value }; },
       (error) => { window.__pdfReply = { ok: false, error }; });`,
    [path],
  );
  return () => app.session.execute("return window.__pdfReply");
}

/** Opens `file` as the notice's "Open file" does, and waits for the viewer to be given it. */
async function openFile(file) {
  rmSync(opened, { force: true });
  const reply = await invokeInPage(app.session, "plugin:opener|open_path", { path: file });
  assert.deepEqual(reply, { ok: true, value: null }, "Open file is allowed");
  const given = await waitFor(() => existsSync(opened) && readFileSync(opened, "utf8"), { what: "the viewer to be given the file" });
  assert.equal(given, `${file}\n`);
}

test("a link put at the chosen name during the print is replaced by the PDF; where it leads stays untouched", async () => {
  const file = join(heldFolder, "March.pdf");
  const precious = join(home, "precious.txt");
  writeFileSync(precious, "not the PDF\n");
  writeFileSync(hold, "");
  const reply = await startPdfSave(file);
  // At the print: once a file in the folder has been written (the print's own file, or the name
  // itself where the print writes there), a link to another file takes the name. The print's file
  // waits at its sync until the hold goes, so the link is there before the PDF can take the name.
  await waitFor(
    () => readdirSync(heldFolder).some((name) => lstatSync(join(heldFolder, name)).isFile() && lstatSync(join(heldFolder, name)).size > 0),
    { what: "the print to write", intervalMs: 5, timeoutMs: 60000 },
  );
  symlinkSync(precious, `${file}.link`);
  renameSync(`${file}.link`, file);
  rmSync(hold);
  assert.deepEqual(await waitFor(reply, { what: "the reply", timeoutMs: 60000 }), { ok: true, value: null });
  assert.equal(readFileSync(precious, "utf8"), "not the PDF\n", "the link's target is untouched");
  assert.ok(lstatSync(file).isFile(), "the name holds a file, not the link");
  assert.deepEqual(pdfInfo(file), { pages: 1, width: 612, height: 792 });
  assert.deepEqual(readdirSync(heldFolder), ["March.pdf"], "nothing else is left in the folder");
  await openFile(file);
});

test("a dangling link at the chosen name is replaced by the PDF, and nothing is written where it leads", async () => {
  const folder = join(home, "dangling");
  mkdirSync(folder);
  const file = join(folder, "April.pdf");
  const nowhere = join(home, "nowhere.pdf");
  symlinkSync(nowhere, file);
  const reply = await invokeInPage(app.session, "save_schedule_pdf", { path: file, paper: "letter" });
  assert.deepEqual(reply, { ok: true, value: null });
  assert.equal(existsSync(nowhere), false, "nothing is written where the link led");
  assert.ok(lstatSync(file).isFile(), "the name holds a file, not the link");
  assert.deepEqual(pdfInfo(file), { pages: 1, width: 612, height: 792 });
  assert.deepEqual(readdirSync(folder), ["April.pdf"]);
  await openFile(file);
});
