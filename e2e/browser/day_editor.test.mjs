// The day editor in the browser preview: open a day from the month grid, change who works a shift, see the
// grid follow and the change survive a reload; open a flagged day from the review view; work it as a
// modal window from the keyboard.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { fixture, launchBrowser, previewDocument, seedStorage, startServer, STORAGE_KEY } from "./support.mjs";

const medium = fixture("medium");
const mediumDocument = previewDocument(medium);
const largeDocument = previewDocument(fixture("large"));

// On 10 March 2026 the fixture has taken shift D (id 1) off its rotation person with a "remove" override.
const DATE = "2026-03-10";
const SHIFT_D = 1;
const offThatDay = new Set(medium.timeOff.filter((t) => t.startDate <= DATE && t.endDate >= DATE).map((t) => t.personId));
const person = medium.people.find((p) => p.active && !offThatDay.has(p.id));
const personName = person.name.trim();

let server;
before(async () => {
  server = await startServer();
});
after(() => server?.close());

/** The month view of the month whose print preview is open, reached through its Back button whatever today's month. */
async function backToMonth(page) {
  await page.locator(".preview-bar button", { hasText: "Back" }).click();
  await page.waitForSelector(".month-grid");
}

const WEEKDAYS = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"];
const dayName = (date) => `${WEEKDAYS[new Date(`${date}T00:00:00Z`).getUTCDay()]} ${date}`;

const dayCell = (page) => page.locator(".month-cell").filter({ has: page.locator(".num", { hasText: /^10$/ }) });
const firstLine = (page) => dayCell(page).locator(".line").first();
const storedOverrides = (page) =>
  page.evaluate(
    ([key, date, shiftId]) =>
      JSON.parse(localStorage.getItem(key)).data.overrides.filter((o) => o.date === date && o.shiftId === shiftId),
    [STORAGE_KEY, DATE, SHIFT_D],
  );

describe("day editor in the browser preview", () => {
  it("fills an open shift from the month grid, and the change survives a reload", async () => {
    const browser = await launchBrowser();
    const { page } = browser;
    try {
      await seedStorage(page, server.url, STORAGE_KEY, mediumDocument);
      await page.goto(`${server.url}#/print/2026-03`);
      await backToMonth(page);
      assert.equal(await firstLine(page).textContent(), "Open D");
      assert.match(await firstLine(page).getAttribute("class"), /\bopen\b/);

      await dayCell(page).click();
      const dialog = page.getByRole("dialog", { name: "Tuesday 2026-03-10" });
      await dialog.waitFor();
      const list = dialog.getByLabel(/^D — /);
      assert.equal(await dialog.locator("label", { hasText: /^D — / }).textContent(), "D — now Open D");
      assert.equal(await list.inputValue(), "open");

      // The heights once they have stayed the same over three animation frames: the panel's rows out
      // of sight take their new size a frame or more after a change.
      const heights = () =>
        page.evaluate(
          () =>
            new Promise((done) => {
              const read = () => ({ page: document.documentElement.scrollHeight, main: document.querySelector(".main").offsetHeight });
              let last = read();
              let same = 0;
              const next = () =>
                requestAnimationFrame(() => {
                  const now = read();
                  same = now.page === last.page && now.main === last.main ? same + 1 : 0;
                  last = now;
                  if (same >= 3) done(now);
                  else next();
                });
              next();
            }),
        );
      const before = await heights();
      await list.selectOption({ label: personName });
      await dialog.locator("label", { hasText: `D — now ${personName} D (edited)` }).waitFor();
      // The filled slot leaves the panel behind the dialog, which gets shorter; the page keeps its height
      // while the dialog is open and gets its own back when it closes.
      const filled = await heights();
      assert.ok(filled.main < before.main, JSON.stringify({ before, filled }));
      assert.equal(filled.page, before.page);
      await page.waitForFunction(
        ([key, date]) => JSON.parse(localStorage.getItem(key)).data.overrides.some((o) => o.date === date && o.kind === "fill" && o.shiftId === 1),
        [STORAGE_KEY, DATE],
      );
      const overrides = await storedOverrides(page);
      assert.deepEqual(overrides.map(({ personId, kind, note }) => ({ personId, kind, note })), [
        { personId: person.id, kind: "fill", note: null },
      ]);

      await dialog.getByRole("button", { name: "Close" }).click();
      await dialog.waitFor({ state: "detached" });
      const closed = await heights();
      assert.ok(closed.page < before.page && closed.main === filled.main, JSON.stringify({ before, filled, closed }));
      assert.equal(await firstLine(page).textContent(), `${personName} D`);
      assert.match(await firstLine(page).getAttribute("class"), /\bedited\b/);

      await page.evaluate(() => (location.hash = "#/print/2026-03"));
      await page.reload();
      await backToMonth(page);
      assert.equal(await firstLine(page).textContent(), `${personName} D`);
      await dayCell(page).click();
      assert.equal(await page.getByRole("dialog").getByLabel(/^D — /).inputValue(), `p:${person.id}`);
      assert.deepEqual(browser.errors, []);
    } finally {
      await browser.close();
    }
  });

  it("opens a flagged day from the review view over that view, and a press on the backdrop closes it", async () => {
    const browser = await launchBrowser();
    const { page } = browser;
    try {
      await seedStorage(page, server.url, STORAGE_KEY, mediumDocument);
      await page.goto(`${server.url}#/print/2026-03`);
      await backToMonth(page);
      await page.locator(".rail .nav", { hasText: "Review" }).click();
      const card = page.locator(".card").filter({ has: page.getByRole("heading", { name: "Double booked" }) });
      const row = card.locator(".flag-row").first();
      const date = await row.locator("strong").textContent();
      const message = await row.locator(".help").textContent();
      await row.getByRole("button", { name: "Open day" }).click();

      const dialog = page.getByRole("dialog", { name: dayName(date) });
      await dialog.waitFor();
      const flags = await dialog.locator("h3:text-is('Flags') + div > p.help").allTextContents();
      assert.ok(flags.includes(message), `${message} in ${JSON.stringify(flags)}`);
      assert.equal(await page.locator("main.main h1").textContent(), "Review · March 2026");

      await page.locator(".modal-back").click({ position: { x: 100, y: 400 } });
      await dialog.waitFor({ state: "detached" });
      assert.equal(await page.locator("main.main h1").textContent(), "Review · March 2026");
      assert.deepEqual(browser.errors, []);
    } finally {
      await browser.close();
    }
  });

  it("is a modal window for the keyboard: focus goes in, Tab stays in, Escape and Close give it back to the day", async () => {
    const browser = await launchBrowser();
    const { page } = browser;
    try {
      // The large team: 18 active shifts make a day taller than the window.
      await seedStorage(page, server.url, STORAGE_KEY, largeDocument);
      await page.goto(`${server.url}#/print/2026-11`);
      await backToMonth(page);
      const cell = page.locator(".month-cell").filter({ has: page.locator(".num", { hasText: /^10$/ }) });
      const dialog = page.getByRole("dialog", { name: "Tuesday 2026-11-10" });
      const focusIn = (selector) => page.evaluate((s) => !!document.activeElement?.closest(s), selector);
      const focusOnCell = () => cell.evaluate((element) => document.activeElement === element);

      await cell.focus();
      await page.keyboard.press("Enter");
      await dialog.waitFor();
      assert.equal(await focusIn(".modal"), true, "the keyboard starts inside the dialog");
      assert.equal(await page.locator(".app").evaluate((element) => element.inert), true, "the page behind is out of reach");

      // Round the dialog's controls and past its ends, both ways: focus never leaves it.
      const stops = await dialog.locator("button:enabled, select, input").count();
      for (const key of ["Tab", "Shift+Tab"]) {
        const seen = new Set();
        for (let i = 0; i < stops + 3; i++) {
          await page.keyboard.press(key);
          assert.equal(await focusIn(".modal"), true, `${key} ${i + 1} left the dialog`);
          seen.add(await page.evaluate(() => [...document.querySelectorAll(".modal :is(button, select, input)")].indexOf(document.activeElement)));
        }
        assert.ok(seen.size >= stops - 1, `${key} reached ${seen.size} of ${stops} controls`);
      }
      assert.equal(await dialog.count(), 1, "still the same day");

      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      assert.equal(await focusOnCell(), true, "Escape gives the keyboard back to the day");
      assert.equal(await page.locator(".app").evaluate((element) => element.inert), false);

      // However far the long day is scrolled, Close stays in sight and takes the press.
      await cell.click();
      await dialog.waitFor();
      const back = page.locator(".modal-back");
      assert.ok(await back.evaluate((element) => element.scrollHeight > element.clientHeight * 1.5), "the day is taller than the window");
      for (const where of ["middle", "bottom"]) {
        await back.evaluate((element, to) => {
          element.scrollTop = to === "bottom" ? element.scrollHeight : element.scrollHeight / 2;
        }, where);
        const close = dialog.getByRole("button", { name: "Close" });
        const hit = await close.evaluate((button) => {
          const box = button.getBoundingClientRect();
          const top = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
          return box.top >= 0 && box.bottom <= window.innerHeight && top === button;
        });
        assert.equal(hit, true, `Close is out of sight or covered with the day scrolled to its ${where}`);
      }
      const box = await dialog.getByRole("button", { name: "Close" }).boundingBox();
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      await dialog.waitFor({ state: "detached" });
      assert.equal(await focusOnCell(), true, "Close gives the keyboard back to the day");
      assert.deepEqual(browser.errors, []);
    } finally {
      await browser.close();
    }
  });
});
