// The setup wizard of a first start in the browser preview, in Chromium.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { unevenFieldRowsInPage } from "../lib/layout.mjs";
import { launchBrowser, startServer, STORAGE_KEY } from "./support.mjs";

let server;
before(async () => {
  server = await startServer();
});
after(() => server?.close());

/** Runs body with a fresh browser on an empty preview, once the wizard is shown. */
async function firstStart({ width, height } = {}, body) {
  const browser = await launchBrowser({ width, height });
  try {
    await browser.page.goto(server.url);
    await browser.page.waitForSelector(".wizard");
    await body(browser.page);
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
}

const stored = (page) => page.evaluate((k) => JSON.parse(localStorage.getItem(k)), STORAGE_KEY);
const next = (page) => page.getByRole("button", { name: "Next", exact: true }).click();
const select = (page, label, nth = 0) => page.locator("label.field", { hasText: label }).locator("select").nth(nth);

describe("setup wizard in the browser preview", () => {
  it("a first start goes through the five steps, and Finish shows the team on the month view", async () => {
    await firstStart({}, async (page) => {
      await page.getByLabel("Subtitle").fill("North ward");
      await select(page, "Show people on the schedule by").selectOption("name");
      await next(page);
      await next(page);
      // Each row's Type choice box stands as tall as, and level with, the ID and Name boxes beside it.
      const rows = await page.evaluate(unevenFieldRowsInPage, ".wizard");
      assert.deepEqual(rows, { uneven: [], mixed: 3 });
      const names = page.getByLabel("Name", { exact: true });
      await names.nth(0).fill("Ann");
      await names.nth(1).fill("Bo");
      await names.nth(2).fill("Cy");
      await next(page);
      // Bo goes to crew X, which starts seven days into the cycle.
      await page.locator(".assignment-row").nth(1).locator("select").first().selectOption("X");
      await next(page);

      const wrap = page.locator(".sheet-wrap");
      assert.equal(await wrap.locator(".print-sub").textContent(), "North ward");
      const box = await wrap.evaluate((el) => ({ overflow: getComputedStyle(el).overflow, scrolls: el.scrollHeight > el.clientHeight }));
      assert.deepEqual(box, { overflow: "auto", scrolls: true });
      const firstDay = await wrap.locator(".print-cell[data-date$='-01'] .day-line").allTextContents();
      assert.ok(firstDay.includes("Ann A"), `day 1 of the sheet: ${firstDay}`);
      assert.equal(await page.evaluate((k) => localStorage.getItem(k), STORAGE_KEY), null);

      await page.getByRole("button", { name: "Finish" }).click();
      await page.waitForSelector(".month-grid");
      assert.equal(new URL(page.url()).hash, "#/month");
      const doc = await stored(page);
      assert.equal(doc.data.settings.wizardDone, true);
      assert.equal(doc.data.settings.subtitle, "North ward");
      assert.deepEqual(doc.data.people.map((p) => [p.badge, p.name, p.employment]), [
        ["~1", "Ann", "full"],
        ["~2", "Bo", "full"],
        ["~3", "Cy", "part"],
      ]);
      assert.deepEqual(doc.data.assignments.map((a) => [a.personId, a.crewLabel, a.phase]), [
        [1, "Y", 0],
        [2, "X", 7],
      ]);
      const monthText = await page.locator(".month-grid").textContent();
      assert.ok(monthText.includes("Ann") && monthText.includes("Bo"), "the month view shows the team");

      await page.reload();
      await page.waitForSelector(".month-grid");
      assert.equal(await page.locator(".wizard").count(), 0);
    });
  });

  it("Skip for now stores the default shifts without people and opens the main layout", async () => {
    await firstStart({}, async (page) => {
      await page.getByLabel("Subtitle").fill("   ");
      await select(page, "Paper").selectOption("legal");
      await page.getByRole("button", { name: "Skip for now" }).click();
      await page.waitForSelector(".rail");
      const { data } = await stored(page);
      assert.deepEqual(data.shifts.map((s) => s.code), ["A", "B", "B2", "C"]);
      assert.deepEqual([data.people, data.rotations], [[], []]);
      assert.deepEqual([data.settings.subtitle, data.settings.paper, data.settings.wizardDone], ["   ", "legal", true]);
    });
  });

  it("a refused Finish below the preview brings its message into sight, each time, and stores nothing", async () => {
    await firstStart({ width: 900, height: 640 }, async (page) => {
      await next(page);
      await page.getByLabel("Code", { exact: true }).nth(1).fill(" A ");
      for (let i = 0; i < 3; i++) await next(page);
      const message = page.locator(".card > p.error-text");
      const inSight = () =>
        message.evaluate((el) => {
          const box = el.getBoundingClientRect();
          return box.top >= 0 && box.bottom <= window.innerHeight;
        });
      for (let attempt = 0; attempt < 2; attempt++) {
        await page.getByRole("button", { name: "Finish" }).click();
        assert.equal(await message.textContent(), "Shift codes have to be unique.");
        assert.equal(await inSight(), true, `attempt ${attempt + 1}`);
        await page.getByRole("button", { name: "Finish" }).scrollIntoViewIfNeeded();
        assert.equal(await inSight(), false, "the message is out of sight again before the next attempt");
      }
      assert.equal(await page.evaluate((k) => localStorage.getItem(k), STORAGE_KEY), null);
    });
  });

  it("in a narrow window the preview's sheet fits its box and the page does not scroll sideways", async () => {
    await firstStart({ width: 600, height: 800 }, async (page) => {
      for (let i = 0; i < 4; i++) await next(page);
      const layout = await page.locator(".sheet-wrap").evaluate((el) => {
        const sheet = el.querySelector(".print-sheet").getBoundingClientRect();
        const wrap = el.getBoundingClientRect();
        return {
          inside: sheet.left >= wrap.left && sheet.right <= wrap.right,
          scrollsDown: el.scrollHeight > el.clientHeight,
          pageWidth: document.documentElement.scrollWidth,
        };
      });
      assert.deepEqual(layout, { inside: true, scrollsDown: true, pageWidth: 600 });
    });
  });

  it("after Remove the keyboard goes to the next row's Remove, then the row before, then Add", async () => {
    await firstStart({}, async (page) => {
      await next(page);
      const codes = () => page.getByLabel("Code", { exact: true }).evaluateAll((inputs) => inputs.map((input) => input.value));
      const focusedRow = () =>
        page.evaluate(() => {
          const element = document.activeElement;
          const row = element.closest(".row");
          return row ? [element.textContent, row.querySelector("input").value] : [element.textContent, null];
        });
      const removes = page.getByRole("button", { name: "Remove" });
      assert.deepEqual(await codes(), ["A", "B", "B2", "C"]);

      await removes.nth(1).focus();
      await page.keyboard.press("Enter");
      assert.deepEqual(await codes(), ["A", "B2", "C"]);
      assert.deepEqual(await focusedRow(), ["Remove", "B2"], "the row that took its place");
      await removes.nth(2).focus();
      await page.keyboard.press("Enter");
      assert.deepEqual(await focusedRow(), ["Remove", "B2"], "the last row's Remove hands on to the row before");
      await page.keyboard.press("Enter");
      await page.keyboard.press("Enter");
      assert.deepEqual(await codes(), []);
      assert.deepEqual(await focusedRow(), ["Add shift", null]);
    });
  });
});
