// Save as PDF while the window closes or the program is ended, in the real program with every
// core busy. One close from the title bar (never repeated) or one SIGTERM meets the print at a
// point the test holds it at: the print is asked for as the page settles its saves for the close,
// or the print has written its file and the file's sync waits (a slow disk). Either way the program
// waits for the print, ends by itself, and the chosen folder holds the whole PDF and nothing else.
// A second SIGTERM ends the program at once, and leaves nothing in the folder. A close clicked
// while the save chooser is open is not lost: once the chooser is answered, the PDF is written and
// the window closes.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { availableParallelism } from "node:os";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { answerWindow, closeWindow, isRunning, otherWindow, programPath, startWithDataset } from "../lib/app.mjs";
import { dataFolderOf } from "../lib/data_file.mjs";
import { fixture } from "../lib/fixtures.mjs";
import { makeHome, removeHome } from "../lib/home.mjs";
import { pdfInfo } from "../lib/pdf.mjs";
import { waitFor } from "../lib/webdriver.mjs";

const NAME = "March.pdf";

/**
 * A busy loop on every core, each ending by itself after ten minutes should the test not stop it.
 * Stopped by SIGTERM, which `timeout` passes on to its loop: a SIGKILL would end `timeout` alone
 * and leave the loop running.
 */
function busyCores() {
  const loops = Array.from({ length: availableParallelism() }, () =>
    spawn("timeout", ["600", "sh", "-c", "while :; do :; done"], { stdio: "ignore" }),
  );
  return () => loops.forEach((loop) => loop.kill("SIGTERM"));
}

/**
 * A program in a home of its own, on the small dataset's month view, whose syncs of files in the
 * folder `out` wait while the file `hold` exists (only those of its workers: the print itself
 * writes on the main thread, the command syncs its file and renames it on a worker).
 */
async function rig() {
  const home = makeHome("dovanta-pdf-end-");
  const folder = join(home, "out");
  const hold = join(home, "hold");
  mkdirSync(folder);
  const env = {
    LD_PRELOAD: join(dirname(programPath()), "libdovanta_slow_sync.so"),
    DOVANTA_SLOW_SYNC_PATH: `${folder}/`,
    DOVANTA_SLOW_SYNC_HOLD: hold,
    DOVANTA_SLOW_SYNC_THREADS: "workers",
  };
  const { app, pid, mainId } = await startWithDataset(fixture("small"), { home, env });
  const { session } = app;
  // Notes in the page when the window asks it to settle and when it has answered; `held` keeps
  // the answer back until the page's window.__answer() is called.
  const noteSettle = (held) =>
    session.execute(
      `const settle = window.__dovantaSettle;
       window.__dovantaSettle = (...args) => {
         window.__settleAsked = true;
         const answer = () => settle(...args).then((outcome) => { window.__settleAnswered = true; return outcome; });
         return arguments[0] ? new Promise((go) => { window.__answer = () => go(answer()); }) : answer();
       };`,
      [held],
    );
  const pageSays = (name) => session.execute(`return window.${name} === true`).catch(() => false);
  return {
    session,
    pid,
    mainId,
    folder,
    file: join(folder, NAME),
    noteSettle,
    asked: () => pageSays("__settleAsked"),
    answered: () => pageSays("__settleAnswered"),
    holdSyncs: () => writeFileSync(hold, ""),
    releaseSyncs: () => rmSync(hold, { force: true }),
    /**
     * Starts Save as PDF of the chosen file, with `then` run in the same task of the page. A window
     * that goes at once (and its page with it) shows in the folder afterwards.
     */
    startPrint: (then = "") =>
      session
        .execute(
          `window.__DOVANTA_IPC__.invoke("save_schedule_pdf", { path: arguments[0], paper: "letter" }).catch(() => undefined); ${then}`,
          [join(folder, NAME)],
        )
        .catch(() => undefined),
    folderNames: () => readdirSync(folder).sort(),
    ended: (what, timeoutMs = 90000) => waitFor(() => !isRunning(pid), { what, timeoutMs, intervalMs: 100 }),
    async dispose() {
      rmSync(hold, { force: true });
      await app.stop().catch(() => undefined);
      await removeHome(home);
    },
  };
}

const endings = {
  "one close from the title bar": (r) => closeWindow(r.mainId),
  "one SIGTERM": (r) => process.kill(r.pid, "SIGTERM"),
};

/** Holds the print once it has written its whole file: the command's sync of the file waits. */
async function holdAtSync(r) {
  await r.noteSettle(false);
  r.holdSyncs();
  await r.startPrint();
  const written = (name) => name.endsWith(".part") && readFileSync(join(r.folder, name), "latin1").trimEnd().endsWith("%%EOF");
  await waitFor(() => r.folderNames().some(written), {
    what: `the print to write its whole file (folder: ${r.folderNames()})`,
    timeoutMs: 60000,
  });
}

/** Once the page has answered, a close that did not wait for the print would end the program at once. */
const pageAnswered = (r) => waitFor(async () => !isRunning(r.pid) || (await r.answered()), { what: "the page to answer", timeoutMs: 60000 });

/** Where the print stands when the close or the signal meets it. Each leaves the program ending by itself. */
const phases = {
  async "the print is asked for as the page settles its saves"(r, end) {
    await r.noteSettle(true);
    end(r);
    await waitFor(r.asked, { what: "the close to ask the page for its saves", timeoutMs: 60000 });
    // The print is handed to the host just before the page's answer.
    await r.startPrint("window.__answer();");
  },
  async "the print has written its file, whose sync waits"(r, end) {
    await holdAtSync(r);
    end(r);
    await pageAnswered(r);
    r.releaseSyncs();
  },
};

describe("Save as PDF while the program ends, every core busy", { timeout: 900000 }, () => {
  let stopBusy;
  before(() => {
    stopBusy = busyCores();
  });
  after(() => stopBusy?.());

  for (const [phase, reach] of Object.entries(phases)) {
    for (const [how, end] of Object.entries(endings)) {
      test(`${how} while ${phase}: the program waits for the print, and the folder holds only the whole PDF`, async () => {
        const r = await rig();
        try {
          await reach(r, end);
          await r.ended("the program to end after the print");
          assert.deepEqual(r.folderNames(), [NAME], "the chosen folder");
          assert.deepEqual(pdfInfo(r.file), { pages: 1, width: 612, height: 792 });
        } finally {
          await r.dispose();
        }
      });
    }
  }

  test("a second SIGTERM while the PDF's file waits for its sync ends the program at once, and nothing is left in the folder", async (t) => {
    const r = await rig();
    try {
      await holdAtSync(r);
      process.kill(r.pid, "SIGTERM");
      await pageAnswered(r);
      const second = Date.now();
      try {
        process.kill(r.pid, "SIGTERM");
      } catch {
        // the program has ended already (and the folder shows how)
      }
      await r.ended("the program to end after the second signal", 60000);
      t.diagnostic(`ended ${Date.now() - second} ms after the second signal`);
      assert.ok(Date.now() - second < 10000, `ended ${Date.now() - second} ms after the second signal`);
      assert.deepEqual(r.folderNames(), [], "the chosen folder");
    } finally {
      await r.dispose();
    }
  });

  test("a close clicked while the save chooser is open is not lost: once a file is chosen, the PDF is written and the program ends", async () => {
    const home = makeHome("dovanta-pdf-end-");
    try {
      const { app, pid, mainId } = await startWithDataset(fixture("small"), { home });
      try {
        const month = await app.session.execute(
          "const d = new Date(); return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}`;",
        );
        await app.session.execute("Array.from(document.querySelectorAll('.topbar button')).find((b) => b.textContent === 'Save as PDF').click()");
        const chooser = await otherWindow(pid, mainId, { what: "the save chooser", timeoutMs: 60000 });
        closeWindow(mainId);
        await answerWindow(pid, chooser.id, { what: "the chooser to take the proposed file" });
        await waitFor(() => !isRunning(pid), { what: "the program to end after the PDF", timeoutMs: 90000 });
        const folder = dataFolderOf(home);
        const file = join(folder, `Schedule-${month}.pdf`);
        assert.ok(existsSync(file), `the PDF (folder: ${readdirSync(folder)})`);
        assert.equal(pdfInfo(file).pages, 1);
        assert.deepEqual(readdirSync(folder).filter((name) => name.endsWith(".part")), []);
      } finally {
        await app.stop().catch(() => undefined);
      }
    } finally {
      await removeHome(home);
    }
  });
});
