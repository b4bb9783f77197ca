// The month view and the print sheet in Chromium: the medium fixture's month on screen, and the
// print preview printed to PDF under the sheet's own page rules (one page of the paper's size,
// the black weekday band printed).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { pdfInfo, pdfText, readSheet, sheetFaults } from "../lib/pdf.mjs";
import { fixture, launchBrowser, previewDocument, repoRoot, seedStorage, startServer, STORAGE_KEY } from "./support.mjs";

const shotDir = process.env.DOVANTA_SCREENSHOTS ?? join(repoRoot, "build-e2e-browser");
const medium = fixture("medium");

function documentWith(edit = () => {}) {
  const data = structuredClone(medium);
  edit(data);
  return previewDocument(data);
}

let server;
let work;
before(async () => {
  server = await startServer();
  mkdirSync(shotDir, { recursive: true });
  work = mkdtempSync(join(tmpdir(), "dovanta-print-"));
});
after(async () => {
  await server?.close();
  rmSync(work, { recursive: true, force: true });
});

async function withPage({ text, hash, width = 1440 }, body) {
  const browser = await launchBrowser({ width, height: 1000 });
  try {
    await seedStorage(browser.page, server.url, STORAGE_KEY, text);
    await browser.page.goto(`${server.url}${hash}`);
    await body(browser.page);
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
}

/** The PDF's first page as a grey-scale raster (PGM, 36 dpi): width, height and pixel rows. */
function raster(file) {
  const out = join(work, "page");
  execFileSync("pdftoppm", ["-gray", "-r", "36", "-singlefile", file, out]);
  const pgm = readFileSync(`${out}.pgm`);
  const header = pgm.subarray(0, 20).toString("latin1").split(/\s+/);
  const [width, height] = [Number(header[1]), Number(header[2])];
  const start = pgm.length - width * height;
  const rows = Array.from({ length: height }, (_, y) => pgm.subarray(start + y * width, start + (y + 1) * width));
  return { width, height, rows };
}

/** Rows (as fractions of the page height) where at least 90 % of the pixels are near black. */
function blackBands(page) {
  const dark = [];
  page.rows.forEach((row, y) => {
    const black = row.filter((v) => v < 60).length;
    if (black >= 0.9 * (page.width - 0.4 * 36 * 2)) dark.push(y / page.height);
  });
  return dark;
}

describe("month view and print sheet", () => {
  it("shows the medium fixture's March 2026 as a grid of five weeks", async () => {
    await withPage({ text: documentWith(), hash: "#/print/2026-03" }, async (page) => {
      await page.getByRole("button", { name: "Back" }).click();
      await page.waitForSelector(".month-grid");
      assert.equal(await page.locator("header.topbar h1").textContent(), "March 2026");
      assert.equal(await page.locator(".month-grid > *").count(), 35);
      assert.equal(await page.locator(".month-grid > .month-cell").count(), 31);
      const status = await page.locator(".status-row span").allTextContents();
      assert.equal(status[0], "Preview — not saved yet");
      assert.match(status[1], /^\d+ open slots?$/);
      assert.match(status[2], /^\d+ other flags$/);
      // Every day prints one line per active shift first.
      const activeShifts = medium.shifts.filter((s) => s.active).length;
      const firstDayLines = await page.locator(".month-cell").first().locator(".line").count();
      assert.ok(firstDayLines >= activeShifts, `${firstDayLines} lines`);
      assert.ok((await page.locator(".line.edited").count()) > 0);
      // The hidden print copy is off screen.
      const copy = await page.locator(".print-only").boundingBox();
      assert.ok(copy.x < -10000);
      await page.screenshot({ path: join(shotDir, "month-view-medium.png") });
      await page.screenshot({ path: join(shotDir, "month-view-medium-full.png"), fullPage: true });
    });
  });

  it("prints the hidden copy of the shown month from the month view, and nothing of the screen", async () => {
    await withPage({ text: documentWith(), hash: "#/print/2026-03" }, async (page) => {
      await page.getByRole("button", { name: "Back" }).click();
      await page.waitForSelector(".month-grid");
      const file = join(work, "month-view.pdf");
      writeFileSync(file, await page.pdf({ preferCSSPageSize: true }));
      // The medium fixture asks for legal paper; the frame's page rule carries it.
      assert.deepEqual(pdfInfo(file), { pages: 1, width: 612, height: 1008 });
      const words = pdfText(file);
      assert.match(words, /March 2026/);
      assert.match(words, /Main Street Clinic/);
      for (const screenOnly of ["Build month", "Open slots", "Preview — not saved yet", "Click a day"]) {
        assert.doesNotMatch(words, new RegExp(screenOnly));
      }
    });
  });

  it("prints full months of the 40- and 300-person teams on legal with every line inside its cell", async () => {
    for (const name of ["medium", "large"]) {
      const data = fixture(name);
      data.settings.paper = "legal";
      for (const [month, rows] of [
        ["2026-03", 5],
        ["2026-08", 6],
      ]) {
        await withPage({ text: previewDocument(data), hash: `#/print/${month}` }, async (page) => {
          await page.waitForSelector(".sheet-wrap .print-sheet.legal");
          const dense = await page.locator(".sheet-wrap .print-sheet").evaluate((s) => s.classList.contains("dense"));
          const file = join(work, `${name}-${month}-legal.pdf`);
          writeFileSync(file, await page.pdf({ preferCSSPageSize: true }));
          assert.deepEqual(pdfInfo(file), { pages: 1, width: 612, height: 1008 });
          const sheet = readSheet(file);
          assert.equal(sheet.rows, rows, `${name} ${month}: rows`);
          assert.equal(sheet.cells.length, 31, `${name} ${month}: day numbers`);
          assert.deepEqual(sheetFaults(sheet, { bodySize: dense ? 10.5 : 12 }).slice(0, 10), [], `${name} ${month}`);
        });
      }
    }
  });

  it("prints only the sheet while the day editor is open over the month view", async () => {
    await withPage({ text: documentWith(), hash: "#/print/2026-03" }, async (page) => {
      await page.getByRole("button", { name: "Back" }).click();
      await page.waitForSelector(".month-grid");
      await page.locator(".month-cell").filter({ has: page.locator(".num", { hasText: /^10$/ }) }).click();
      await page.getByRole("dialog", { name: "Tuesday 2026-03-10" }).waitFor();
      const file = join(work, "with-editor.pdf");
      writeFileSync(file, await page.pdf({ preferCSSPageSize: true }));
      assert.deepEqual(pdfInfo(file), { pages: 1, width: 612, height: 1008 });
      assert.doesNotMatch(pdfText(file), /2026-03-10/);
      const sheet = readSheet(file);
      assert.equal(sheet.title.map((w) => w.text).join(" "), "March 2026");
      assert.equal(sheet.cells.length, 31);
      assert.deepEqual(sheetFaults(sheet).slice(0, 10), []);
    });
  });

  it("opens the preview of the current month for an address with a month that does not exist", async () => {
    await withPage({ text: documentWith(), hash: "#/print/2026-13" }, async (page) => {
      await page.waitForSelector(".sheet-wrap .print-sheet");
      const month = await page.evaluate(() => {
        const now = new Date();
        return `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, "0")}`;
      });
      assert.equal(
        await page.locator(".preview-frame > p.help").textContent(),
        `One legal page. Print sends it to the printer. Save as PDF writes Schedule-${month}.pdf into Documents/Dovanta.`,
      );
      await page.getByRole("button", { name: "Save as PDF" }).click();
      assert.equal(
        await page.locator(".pdf-saved").textContent(),
        "Save as PDF writes the file from the installed desktop app.",
      );
    });
  });

  it("fits the sheet to a narrow window, at least a letter page tall", async () => {
    await withPage({ text: documentWith(), hash: "#/print/2026-03", width: 700 }, async (page) => {
      await page.waitForSelector(".sheet-wrap .print-sheet");
      const sheet = await page.locator(".sheet-wrap .print-sheet").boundingBox();
      const wrap = await page.locator(".sheet-wrap").boundingBox();
      assert.equal(Math.round(sheet.width), Math.round(wrap.width));
      assert.ok(sheet.width < 816 && sheet.height >= 1056, JSON.stringify(sheet));
    });
  });

  it("fills an open slot from the panel's picker", async () => {
    await withPage({ text: documentWith(), hash: "#/print/2026-03" }, async (page) => {
      await page.getByRole("button", { name: "Back" }).click();
      const rows = page.locator(".gap-row");
      await rows.first().waitFor();
      const before = await rows.count();
      const first = rows.first();
      const title = await first.locator("strong").textContent();
      await first.getByRole("combobox", { name: "Fill with" }).click();
      const options = await first.locator("optgroup").evaluateAll((groups) => groups.map((g) => g.label));
      assert.deepEqual(options, ["Part-time", "Full-time"]);
      const value = await first.locator("optgroup option").first().getAttribute("value");
      await page.keyboard.press("Escape");
      await first.getByRole("combobox").selectOption(value);
      await first.getByRole("button", { name: "Place" }).click();
      await page.waitForFunction((n) => document.querySelectorAll(".gap-row").length === n - 1, before);
      assert.equal(await page.locator(".gap-row strong", { hasText: title }).count(), 0);
      const date = `2026-${title.slice(4, 9).replace("/", "-")}`;
      const stored = await page.evaluate((k) => JSON.parse(localStorage.getItem(k)).data.overrides, STORAGE_KEY);
      const fills = stored.filter((o) => o.date === date && o.kind === "fill" && o.personId === Number(value));
      assert.equal(fills.length, 1, JSON.stringify(stored.filter((o) => o.date === date)));
    });
  });

  for (const [paper, height] of [
    ["letter", 792],
    ["legal", 1008],
  ]) {
    it(`prints the ${paper} preview on one page of 612 x ${height} pt with the weekday band`, async () => {
      const text = documentWith((data) => (data.settings.paper = paper));
      await withPage({ text, hash: "#/print/2026-08" }, async (page) => {
        await page.waitForSelector(".sheet-wrap .print-sheet");
        assert.equal(
          await page.locator(".preview-frame > style").textContent(),
          `@page { size: ${paper} portrait; margin: 0.2in; }`,
        );
        // On screen the sheet is the paper itself: 8.5 in wide, 11 or 14 in tall (96 px an inch).
        const box = await page.locator(".sheet-wrap .print-sheet").boundingBox();
        assert.deepEqual([Math.round(box.width), Math.round(box.height)], [816, (height / 72) * 96]);
        await page.screenshot({ path: join(shotDir, `print-preview-${paper}.png`) });
        await page.locator(".print-sheet").screenshot({ path: join(shotDir, `print-sheet-${paper}.png`) });
        const file = join(shotDir, `print-sheet-${paper}.pdf`);
        writeFileSync(file, await page.pdf({ preferCSSPageSize: true }));

        assert.deepEqual(pdfInfo(file), { pages: 1, width: 612, height });
        const words = pdfText(file);
        assert.match(words, /August 2026/);
        assert.match(words, /Sunday\s+Monday\s+Tuesday/);
        assert.match(words, /July/);
        assert.match(words, /September/);
        // Backgrounds are off in this print: the band is black by the sheet's own colour rule,
        // just under the title and subtitle.
        const bands = blackBands(raster(file));
        assert.ok(bands.length > 0, "no black weekday band");
        assert.ok(bands[0] > 0.02 && bands[0] < 0.12, `band at ${bands[0]}`);
        // The grid reaches the bottom margin: its last border line is within the last inch.
        const page1 = raster(file);
        const lastDark = page1.rows.findLastIndex((row) => row.filter((v) => v < 128).length > page1.width * 0.5);
        assert.ok(lastDark / page1.height > 1 - 1 / (height / 72), `grid ends at ${lastDark / page1.height}`);
        // With backgrounds printed, the preview's tinted backdrop stays off paper: just inside the
        // 0.2 in margin, beside the title, the page is white.
        const withBackgrounds = join(shotDir, `print-sheet-${paper}-backgrounds.pdf`);
        writeFileSync(withBackgrounds, await page.pdf({ preferCSSPageSize: true, printBackground: true }));
        const tinted = raster(withBackgrounds);
        const corner = [];
        for (let y = 8; y <= 14; y++) for (let x = 8; x <= 11; x++) corner.push(tinted.rows[y][x]);
        assert.ok(Math.min(...corner) > 240, `not white inside the margin: ${Math.min(...corner)}`);
      });
    });
  }
});
