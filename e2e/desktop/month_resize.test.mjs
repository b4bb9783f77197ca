// The month grid of the large dataset in the real program while its window is resized: every week's
// row follows the days in it at once, neither drawn over by the week above nor left taller than its
// days need; the day columns keep their 108 px beside the open-slots panel and scroll sideways inside
// the month's column, the weekday names with them; and a name breaks between its words or after a
// hyphen, never inside a word that fits on a line of its day.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { startWithDataset } from "../lib/app.mjs";
import { fixture } from "../lib/fixtures.mjs";
import { dayColumnsInPage, inPage, monthRowFit, resizeWindow, wordsBrokenInPage } from "../lib/layout.mjs";
import { keepScreenshot } from "../lib/shots.mjs";

// The team shown by name, with long names, names with letters outside ASCII and double names with a
// hyphen, each on leave all through the shown month, so they stand on every day whatever month the
// test runs in.
const NAMES = ["Maximilian Alexander", "Zoë Łukasiewicz-Ñúñez", "Fatima Haddad", "Ángel Søren Þórsdóttir-Bäckström"];

function withNamesOnLeave(data) {
  data.settings.showPeopleBy = "name";
  const today = new Date();
  const day = (monthOffset, d) => {
    const at = new Date(today.getFullYear(), today.getMonth() + monthOffset, d);
    return `${at.getFullYear()}-${String(at.getMonth() + 1).padStart(2, "0")}-${String(at.getDate()).padStart(2, "0")}`;
  };
  let personId = Math.max(...data.people.map((p) => p.id));
  let timeOffId = Math.max(...data.timeOff.map((t) => t.id));
  const personal = data.timeOffTypes.find((type) => type.code === "PERS").id;
  for (const name of NAMES) {
    personId += 1;
    data.people.push({ id: personId, badge: `~${personId}`, name, employment: "part", active: true, notes: null });
    // From the first of last month to the last of next month: the shown month even across a midnight.
    data.timeOff.push({ id: (timeOffId += 1), personId, typeId: personal, startDate: day(-1, 1), endDate: day(2, 0), note: null });
  }
  return data;
}

let app;
before(async () => {
  ({ app } = await startWithDataset(withNamesOnLeave(fixture("large"))));
});
after(async () => {
  await app?.stop();
});

// Set DOVANTA_E2E_OUT to a folder to keep a screenshot of each size.
const keep = (name) => keepScreenshot(app.session, `month-resize-${name}`);

describe("month grid while the window is resized", () => {
  it("fits every week to its days, keeps the day columns and breaks names only between words at each size, straight after the resize", async () => {
    const { session } = app;
    const shown = await session.execute(
      `return [...document.querySelectorAll(".month-grid .line")].filter((line) => arguments[0].some((name) => line.textContent.startsWith(name))).length`,
      [NAMES],
    );
    assert.ok(shown >= NAMES.length * 28, `the names stand on ${shown} lines`);
    // Wide first, then the default size, a small one, wide again; then 1366 x 900 and 1024 x 700
    // resized into each other.
    const sizes = [
      [1920, 1080],
      [1280, 860],
      [1024, 700],
      [1920, 1080],
      [1280, 860],
      [1366, 900],
      [1024, 700],
      [1366, 900],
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
      assert.equal(columns.pageHidden, 0, `${at}: the page is wider than the window`);
      assert.ok(Math.abs(columns.lastGap) <= 1, `${at}: Saturday ends ${columns.lastGap} px before the column`);
      assert.equal(columns.underPanel, 0, `${at}: the week runs under the panel`);
      // Beside the panel seven columns of 108 px need 1,328 px of window.
      assert.equal(columns.hidden > 0, width < 1328, `${at}: the week scrolls ${columns.hidden} px sideways`);

      const broken = await inPage(session, wordsBrokenInPage, ".month-grid .line");
      assert.deepEqual(broken, [], `${at}: words broken inside`);
    }
    // The small window with the month scrolled sideways to Saturday.
    await resizeWindow(session, 1024, 700);
    await session.execute(`const column = document.querySelector(".month-layout > :first-child"); column.scrollLeft = column.scrollWidth;`);
    await keep("scrolled-1024x700");
  });
});
