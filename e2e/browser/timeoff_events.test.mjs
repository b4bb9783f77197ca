// Time off and a repeating event entered on their screens show on the month view, and both survive a reload.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { fixture, launchBrowser, previewDocument, seedStorage, startServer, STORAGE_KEY } from "./support.mjs";

const settings = fixture("small").settings;

// Ann (ID 07) works the one shift D every day; Bob (08) works nothing. One kind of time off, printed "Vacation".
const dataset = {
  people: [
    { id: 1, badge: "07", name: "Ann", employment: "full", active: true, notes: null },
    { id: 2, badge: "08", name: "Bob", employment: "full", active: true, notes: null },
  ],
  shifts: [{ id: 1, code: "D", label: "Day", startTime: null, endTime: null, printOrder: 1, active: true }],
  rotations: [{ id: 1, name: "Every day", cycleLengthDays: 1, pattern: "1", anchorDate: "2020-01-01" }],
  assignments: [{ id: 1, personId: 1, rotationId: 1, shiftId: 1, phase: 0, crewLabel: null, effectiveFrom: "2020-01-01", effectiveTo: null }],
  weekdayRules: [],
  timeOffTypes: [{ id: 1, code: "VAC", printLabel: "Vacation" }],
  timeOff: [],
  events: [],
  eventExceptions: [],
  overrides: [],
  settings: { ...settings, wizardDone: true },
};

let server;
before(async () => {
  server = await startServer();
});
after(() => server?.close());

const pad = (n) => String(n).padStart(2, "0");

/** The texts of the lines of one day cell of the month view, as [class, text] pairs. */
async function dayLines(page, day) {
  return page.evaluate((dayNumber) => {
    const cell = [...document.querySelectorAll(".month-cell")].find((c) => c.querySelector(".num")?.textContent === String(dayNumber));
    return [...cell.querySelectorAll(".line")].map((line) => [line.className, line.textContent]);
  }, day);
}

/** Days of the month view whose cell holds a line with exactly this text. */
async function daysWithLine(page, text) {
  return page.evaluate((wanted) => {
    return [...document.querySelectorAll(".month-cell")]
      .filter((cell) => [...cell.querySelectorAll(".line")].some((line) => line.textContent === wanted))
      .map((cell) => Number(cell.querySelector(".num").textContent));
  }, text);
}

async function openView(page, label) {
  await page.locator(".rail .nav", { hasText: label }).click();
  await page.locator(label === "Month" ? ".month-cell" : `.topbar h1:text-is("${label}")`).first().waitFor();
}

describe("time off and events in the browser preview", () => {
  it("show on the month view and are still there after a reload", async () => {
    const browser = await launchBrowser();
    const { page } = browser;
    try {
      await seedStorage(page, server.url, STORAGE_KEY, previewDocument(dataset));
      await page.goto(`${server.url}#/timeoff`);
      await page.locator(".topbar h1", { hasText: "Time off" }).waitFor();

      // The month shown is the current one; work with its dates.
      const { year, month, days } = await page.evaluate(() => {
        const now = new Date();
        return { year: now.getFullYear(), month: now.getMonth() + 1, days: new Date(now.getFullYear(), now.getMonth() + 1, 0).getDate() };
      });
      const date = (day) => `${year}-${pad(month)}-${pad(day)}`;

      // Ann's vacation from the 12th to the 10th (entered reversed) with a note.
      await page.getByLabel("Person").selectOption({ label: "07" });
      await page.getByLabel("Type").selectOption({ label: "Vacation" });
      await page.getByLabel("Start").fill(date(12));
      await page.getByLabel("End").fill(date(10));
      await page.getByLabel("Note").fill("  family  ");
      await page.getByRole("button", { name: "Add", exact: true }).click();
      assert.deepEqual(await page.locator("table.data tbody td").allTextContents(), [
        "07", "Vacation", `${date(10)} – ${date(12)} · family`, "Remove",
      ]);

      // A weekly event on Tuesdays (the first choice) and Thursdays from the 1st.
      await openView(page, "Events");
      await page.getByLabel("Title").fill("Safety huddle");
      await page.getByLabel("Starts").fill(date(1));
      await page.getByLabel("Repeats").selectOption({ label: "Weekly" });
      await page.getByRole("button", { name: "Thu", exact: true }).click();
      await page.getByRole("button", { name: "Add event" }).click();
      assert.equal(await page.locator(".list-row .help").textContent(), `weekly from ${date(1)} · bold`);

      // Both have reached local storage before the page is loaded again.
      await page.waitForFunction((key) => {
        const stored = JSON.parse(localStorage.getItem(key) ?? "{}").data;
        return stored?.timeOff?.length === 1 && stored?.events?.length === 1;
      }, STORAGE_KEY);
      const stored = await page.evaluate((key) => JSON.parse(localStorage.getItem(key)).data, STORAGE_KEY);
      assert.deepEqual(stored.timeOff, [{ id: 1, personId: 1, typeId: 1, startDate: date(10), endDate: date(12), note: "family" }]);
      assert.deepEqual(stored.events, [
        { id: 1, title: "Safety huddle", bold: true, startDate: date(1), endDate: null, recurrence: "weekly", interval: null, ruleDetail: { weekdays: [2, 4] } },
      ]);

      const tuesdaysAndThursdays = [];
      for (let day = 1; day <= days; day++) {
        const weekday = new Date(Date.UTC(year, month - 1, day)).getUTCDay();
        if (weekday === 2 || weekday === 4) tuesdaysAndThursdays.push(day);
      }

      const checkMonth = async () => {
        await openView(page, "Month");
        assert.deepEqual(await daysWithLine(page, "07 Vacation"), [10, 11, 12]);
        assert.deepEqual(await daysWithLine(page, "Safety huddle"), tuesdaysAndThursdays);
        const vacationDay = await dayLines(page, 11);
        assert.ok(vacationDay.some(([cls]) => cls.includes("open")), `the shift is open while Ann is away: ${JSON.stringify(vacationDay)}`);
        assert.ok(!(await dayLines(page, 9)).some(([cls]) => cls.includes("open")), "the day before is staffed");
        const huddle = (await dayLines(page, tuesdaysAndThursdays[0])).find(([, text]) => text === "Safety huddle");
        assert.equal(huddle[0], "line left bold");
      };

      await checkMonth();
      await page.reload();
      await checkMonth();

      await openView(page, "Time off");
      assert.equal(await page.locator("table.data tbody td").nth(2).textContent(), `${date(10)} – ${date(12)} · family`);
      await openView(page, "Events");
      assert.equal(await page.locator(".list-row strong").textContent(), "Safety huddle");
      assert.deepEqual(browser.errors, []);
    } finally {
      await browser.close();
    }
  });
});

describe("long texts in a narrow window", () => {
  // A pasted link in a note or an event title has no place to break; it must wrap inside its row.
  const unbroken = "https://example.org/" + "a_very_long_path_segment/".repeat(8);

  /** The buttons of the rows named, each as [its right edge, the right edge of the card around it]. */
  async function buttonEdges(page, name) {
    return page.evaluate((buttonText) => {
      return [...document.querySelectorAll(".card button")]
        .filter((button) => button.textContent === buttonText)
        .map((button) => [Math.round(button.getBoundingClientRect().right), Math.round(button.closest(".card").getBoundingClientRect().right)]);
    }, name);
  }

  it("keep Remove and Delete inside their card without a sideways scroll", async () => {
    const browser = await launchBrowser({ width: 900, height: 640 });
    const { page } = browser;
    try {
      const data = {
        ...dataset,
        timeOff: [{ id: 1, personId: 1, typeId: 1, startDate: "2026-03-02", endDate: "2026-03-04", note: unbroken }],
        events: [{ id: 1, title: unbroken, bold: true, startDate: "2026-03-03", endDate: null, recurrence: "none", interval: null, ruleDetail: null }],
      };
      await seedStorage(page, server.url, STORAGE_KEY, previewDocument(data));
      await page.goto(`${server.url}#/timeoff`);
      await page.locator(".topbar h1", { hasText: "Time off" }).waitFor();
      for (const [view, button] of [["Time off", "Remove"], ["Events", "Delete"]]) {
        if (view !== "Time off") await openView(page, view);
        const edges = await buttonEdges(page, button);
        assert.equal(edges.length, 1, `${view}: one ${button} button`);
        for (const [right, cardRight] of edges) assert.ok(right <= cardRight, `${view}: ${button} ends at ${right}, its card at ${cardRight}`);
        const widths = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
        assert.equal(widths[0], widths[1], `${view}: the page scrolls sideways`);
      }
      assert.deepEqual(browser.errors, []);
    } finally {
      await browser.close();
    }
  });
});
