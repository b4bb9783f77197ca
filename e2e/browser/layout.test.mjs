// The screens in Chromium: the month view shows the whole week in day columns of at least 108 px at
// the usual window sizes, with the open-slots panel whole beside the grid where both fit and below it
// where they do not, and scrolls the week sideways only where the window is narrower than the columns
// themselves; long shift codes and names without blanks wrap inside their boxes.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { dayColumnsInPage, wordsBrokenInPage } from "../lib/layout.mjs";
import { fixture, launchBrowser, previewDocument, seedStorage, startServer, STORAGE_KEY } from "./support.mjs";

const LONG_CODE = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"; // 32 characters, no blank
const LONG_NAME = "MaximilianaJosephinaWilhelminaAnastasiaKonstantinopoulou";

// The medium team with a 32-character code on its first shift and one person with a long name, shown by name.
function longTextsDocument() {
  const data = fixture("medium");
  data.shifts[0].code = LONG_CODE;
  data.people[0].name = LONG_NAME;
  data.settings = { ...data.settings, wizardDone: true, showPeopleBy: "name" };
  return previewDocument(data);
}

let server;
before(async () => {
  server = await startServer();
});
after(() => server?.close());

/** Opens the seeded preview at the hash in a browser of the default size and runs body on the page. */
async function atDefaultSize(hash, body) {
  const browser = await launchBrowser({ width: 1280, height: 860 });
  try {
    await seedStorage(browser.page, server.url, STORAGE_KEY, longTextsDocument());
    await browser.page.goto(`${server.url}${hash}`);
    await body(browser.page);
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
}

/** How far each element's box runs past the right edge of its container (0 or less: inside). */
const spills = (page, pairs) =>
  page.evaluate(
    (list) =>
      Object.fromEntries(
        list.map(([name, inner, outer]) => {
          const element = document.querySelector(inner);
          const box = element.closest(outer).getBoundingClientRect();
          return [name, Math.max(element.getBoundingClientRect().right - box.right, element.scrollWidth - element.clientWidth)];
        }),
      ),
    pairs,
  );

const pageWidth = (page) => page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);

describe("layout at the default window size", () => {
  it("shows the whole week in 108 px columns with the panel whole beside or below the grid as the window is resized, a long shift code wrapped inside the panel", async () => {
    await atDefaultSize("#/month", async (page) => {
      await page.waitForSelector(".month-grid .month-cell");
      await page.locator(".gap-row strong", { hasText: LONG_CODE }).first().waitFor();
      // [width, height, where the panel stands]; 700 px is narrower than the rail row and seven columns.
      for (const [width, height, panel] of [
        [1280, 860, "below"],
        [1366, 900, "beside"],
        [1024, 700, "below"],
        [1600, 900, "beside"],
        [1152, 864, "below"],
        [700, 800, "below"],
      ]) {
        const at = `at ${width} x ${height}`;
        await page.setViewportSize({ width, height });
        const columns = await page.evaluate(dayColumnsInPage);
        assert.deepEqual(columns.widths.filter((w) => w < 108), [], `${at}: day columns ${columns.widths}`);
        assert.deepEqual(columns.misaligned, [], at);
        assert.equal(columns.pageHidden, 0, `${at}: the page is wider than the window`);
        assert.equal(columns.panel, panel, `${at}: the panel stands ${columns.panel} the grid`);
        assert.equal(columns.panelCut, false, `${at}: the window's edges cut the panel`);
        if (width > 700) {
          assert.equal(columns.hidden, 0, `${at}: the week runs ${columns.hidden} px past the month's column`);
          assert.deepEqual(columns.cut, [], `${at}: days cut by the window's edges`);
        } else {
          // The weekday names and the days scroll sideways together, inside the month's own column.
          assert.ok(columns.hidden > 0, `${at}: the week scrolls ${columns.hidden} px sideways`);
        }
        assert.deepEqual(await page.evaluate(wordsBrokenInPage, ".month-grid .line"), [], `${at}: words broken inside`);
        const spill = await spills(page, [["slot title", ".gap-row strong", "aside"]]);
        assert.ok(spill["slot title"] <= 0, `${at}: the slot's title spills ${spill["slot title"]}px out of the panel`);
      }
      // The panel makes the page far taller than the window; the rail still runs down all of it.
      await page.setViewportSize({ width: 1366, height: 900 });
      const rail = await page.evaluate(() => ({
        bottom: document.querySelector(".rail").getBoundingClientRect().bottom + window.scrollY,
        page: document.documentElement.scrollHeight,
        window: window.innerHeight,
      }));
      assert.ok(rail.page > rail.window * 2, JSON.stringify(rail));
      assert.ok(Math.abs(rail.bottom - rail.page) < 1, JSON.stringify(rail));
    });
  });

  it("wraps a long name inside the People roster and the editor's heading", async () => {
    await atDefaultSize("#/people", async (page) => {
      await page.locator("table.roster tr", { hasText: LONG_NAME }).click();
      await page.locator(".person-editor > h2", { hasText: LONG_NAME }).waitFor();
      assert.equal(await pageWidth(page), 0, "the page is wider than the window");
      const spill = await spills(page, [
        ["roster", "table.roster", ".card"],
        ["heading", ".person-editor > h2", ".card"],
      ]);
      assert.deepEqual(
        Object.entries(spill).filter(([, px]) => px > 0),
        [],
        `boxes that spill out of their cards: ${JSON.stringify(spill)}`,
      );
    });
  });
});
