// The month grid of the large dataset in the real program while its window is resized: every week's
// row follows the days in it at once, neither drawn over by the week above nor left taller than its
// days need; the whole week stands in the window in day columns of at least 108 px, with no sideways
// scroll, and the open-slots panel stands whole beside the grid where both fit and below it where they
// do not (the program's own 1280 x 860 among them); and a name breaks between its words or after a
// hyphen, never inside a word that fits on a line of its day.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { coloursIn, startWithDataset } from "../lib/app.mjs";
import { fixture, LONG_NAMES as NAMES, withNamesOnLeave } from "../lib/fixtures.mjs";
import { dayColumnsInPage, inPage, monthRowFit, resizeWindow, wordsBrokenInPage } from "../lib/layout.mjs";
import { keepScreenshot } from "../lib/shots.mjs";
import { waitFor } from "../lib/webdriver.mjs";

let app;
let mainId;
before(async () => {
  ({ app, mainId } = await startWithDataset(withNamesOnLeave(fixture("large"), "PERS")));
});
after(async () => {
  await app?.stop();
});

// Set DOVANTA_E2E_OUT to a folder to keep a screenshot of each size.
const keep = (name) => keepScreenshot(app.session, `month-resize-${name}`);

describe("month grid while the window is resized", () => {
  it("fits every week to its days, shows the whole week with the panel whole and breaks names only between words at each size, straight after the resize", async () => {
    const { session } = app;
    const shown = await session.execute(
      `return [...document.querySelectorAll(".month-grid .line")].filter((line) => arguments[0].some((name) => line.textContent.startsWith(name))).length`,
      [NAMES],
    );
    assert.ok(shown >= NAMES.length * 28, `the names stand on ${shown} lines`);
    // Wide first, then the default size, a small one, and the sizes between resized into each other.
    const sizes = [
      [1920, 1080],
      [1280, 860],
      [1024, 700],
      [1366, 900],
      [1280, 800],
      [1152, 864],
      [1366, 900],
      [1024, 700],
      [1920, 1080],
      [1280, 860],
    ];
    for (const [n, [width, height]] of sizes.entries()) {
      const at = `at ${width} x ${height} (step ${n + 1})`;
      await resizeWindow(session, width, height);
      await keep(`${n}-${width}x${height}`);
      const misfits = (await monthRowFit(session)).filter((row) => row.overflow > 1 || row.slack > 1);
      assert.deepEqual(misfits, [], at);

      const columns = await inPage(session, dayColumnsInPage);
      assert.deepEqual(columns.widths.filter((w) => w < 108), [], `${at}: day columns ${columns.widths}`);
      assert.deepEqual(columns.misaligned, [], at);
      assert.equal(columns.hidden, 0, `${at}: the week runs ${columns.hidden} px past the month's column`);
      assert.equal(columns.pageHidden, 0, `${at}: the page is wider than the window`);
      assert.deepEqual(columns.cut, [], `${at}: days cut by the window's edges`);
      // Beside the 216 px rail, seven columns of 108 px and the 300 px panel need a window of 1,329 px.
      assert.equal(columns.panel, width >= 1329 ? "beside" : "below", `${at}: the panel stands ${columns.panel} the grid`);
      assert.equal(columns.panelCut, false, `${at}: the window's edges cut the panel`);

      const broken = await inPage(session, wordsBrokenInPage, ".month-grid .line");
      assert.deepEqual(broken, [], `${at}: words broken inside`);
    }
    // The default window scrolled down to the panel below the grid, which stood beside it a moment
    // ago: its first slot's title, picker and Place stand inside it, and the title is drawn.
    const { spill, title } = await session.execute(`
      const panel = document.querySelector(".month-layout > .panel");
      panel.scrollIntoView({ block: "start" });
      const box = panel.getBoundingClientRect();
      const parts = [...panel.querySelector(".gap-row").children].map((part) => part.getBoundingClientRect());
      const title = parts[0];
      return {
        spill: parts.filter((part) => part.width === 0 || part.left < box.left || part.right > box.right).length,
        title: { x: title.left, y: title.top, width: Math.min(title.width, 120), height: title.height },
      };`);
    assert.equal(spill, 0, "parts of the first open slot stand outside the panel");
    let seen = [];
    await waitFor(
      () => {
        seen = coloursIn(mainId, title);
        return seen.length > 1;
      },
      { what: `the first open slot's title to be drawn at ${JSON.stringify(title)}` },
    ).catch((error) => {
      throw new Error(`${error.message}; colours there: ${seen}`);
    });
    await keep("panel-below-1280x860");
  });
});
