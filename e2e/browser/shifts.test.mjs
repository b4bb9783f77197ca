// The Shifts and rotations screen in the browser preview: edits reach the month view and survive a reload.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { fixture, launchBrowser, previewDocument, seedStorage, startServer, STORAGE_KEY } from "./support.mjs";

// Person 1 works shift D on a Monday-to-Friday rotation that starts on a Sunday.
const small = fixture("small");
const data = {
  ...small,
  people: [small.people[0]],
  shifts: [{ id: 1, code: "D", label: "Day", startTime: null, endTime: null, printOrder: 1, active: true }],
  rotations: [{ id: 1, name: "Weekdays", cycleLengthDays: 7, pattern: "0111110", anchorDate: "2026-03-01" }],
  assignments: [{ ...small.assignments[0], shiftId: 1, rotationId: 1, crewLabel: null }],
};
const document = previewDocument(data);
const medium = fixture("medium");
const mediumDocument = previewDocument({ ...medium, settings: { ...medium.settings, wizardDone: true } });

let server;
before(async () => {
  server = await startServer();
});
after(() => server?.close());

/** The lines of the month's Sundays and Mondays (the grid's first and second columns). */
async function weekLines(page) {
  await page.waitForSelector(".month-grid .month-cell");
  return page.evaluate(() => {
    const column = (n) =>
      [...document.querySelectorAll(".month-grid > *")]
        .filter((cell, i) => i % 7 === n && cell.classList.contains("month-cell"))
        .map((cell) => [...cell.querySelectorAll(".line")].map((line) => line.textContent));
    return { sundays: column(0), mondays: column(1) };
  });
}

const every = (days, predicate) => days.length >= 4 && days.every(predicate);

async function openView(page, label) {
  await page.locator(".rail .nav", { hasText: label }).click();
}

const rotationItems = (page) =>
  page.locator(".rotation-item").evaluateAll((items) =>
    items.map((item) => [item.querySelector(".name").textContent, item.querySelector(".count").textContent, item.querySelector(".help").textContent]),
  );

const pressed = (page) =>
  page.locator('[aria-label="Work days"] button').evaluateAll((days) => days.map((d) => (d.getAttribute("aria-pressed") === "true" ? "1" : "0")).join(""));

describe("shifts and rotations in the browser preview", () => {
  it("adds a shift and a preset rotation, edits patterns, and the month and the stored document follow across a reload", async () => {
    const browser = await launchBrowser();
    const { page } = browser;
    try {
      await seedStorage(page, server.url, STORAGE_KEY, document);
      await page.goto(`${server.url}#/month`);
      const before = await weekLines(page);
      assert.ok(every(before.sundays, (lines) => lines.includes("Open D") && !lines.includes("1 D")), "nobody on D on Sundays");
      assert.ok(every(before.mondays, (lines) => lines.includes("1 D") && !lines.includes("Open N")));

      await openView(page, "Shifts");
      await page.getByRole("heading", { name: "Shifts and rotations" }).waitFor();
      await page.getByPlaceholder("A").fill("N");
      await page.getByRole("button", { name: "Add shift" }).click();
      assert.deepEqual(await page.locator(".shift-row .code").allTextContents(), ["D", "N"]);
      assert.equal(await page.locator(".shift-row.picked .code").textContent(), "N");

      await page.getByRole("button", { name: "New rotation" }).click();
      await page.getByRole("group", { name: "Start from a preset" }).getByRole("button", { name: /^4-on-4-off/ }).click();
      assert.equal(await page.locator(".editor-section h2").textContent(), "Editing: 4-on-4-off");
      assert.equal(await pressed(page), "11110000");
      await page.locator('[aria-label="Work days"] button').nth(4).click();
      assert.equal(await pressed(page), "11111000");

      await page.locator(".rotation-item", { hasText: "Weekdays" }).click();
      await page.locator('[aria-label="Work days"] button').first().click();
      assert.equal(await pressed(page), "1111110");
      assert.deepEqual(await rotationItems(page), [
        ["Weekdays", "1 person", "Custom pattern, 7 days."],
        ["4-on-4-off", "No one", "Custom pattern, 8 days."],
      ]);

      await openView(page, "Month");
      const after = await weekLines(page);
      assert.ok(every(after.sundays, (lines) => lines.includes("1 D") && lines.includes("Open N")), "Sundays worked, N open");
      assert.ok(every(after.mondays, (lines) => lines.includes("1 D") && lines.includes("Open N")));

      const stored = () => page.evaluate((k) => JSON.parse(localStorage.getItem(k)).data, STORAGE_KEY);
      await page.waitForFunction((k) => JSON.parse(localStorage.getItem(k)).data.rotations[0].pattern === "1111110", STORAGE_KEY);
      const saved = await stored();
      assert.deepEqual(saved.shifts[1], { id: 2, code: "N", label: "N", startTime: null, endTime: null, printOrder: 2, active: true });
      assert.deepEqual(saved.rotations[1], { id: 2, name: "4-on-4-off", cycleLengthDays: 8, pattern: "11111000", anchorDate: "2026-03-01" });

      await page.reload();
      assert.deepEqual(await weekLines(page), after);
      await openView(page, "Shifts");
      assert.deepEqual(await page.locator(".shift-row .code").allTextContents(), ["D", "N"]);
      assert.deepEqual(await rotationItems(page), [
        ["Weekdays", "1 person", "Custom pattern, 7 days."],
        ["4-on-4-off", "No one", "Custom pattern, 8 days."],
      ]);
      await page.locator(".rotation-item", { hasText: "4-on-4-off" }).click();
      assert.equal(await pressed(page), "11111000");
      assert.deepEqual(browser.errors, []);
    } finally {
      await browser.close();
    }
  });

  it("lays out every shift row at 900x640: shared summary grid, check box beside it, edit fields inside the row", async () => {
    const browser = await launchBrowser({ width: 900, height: 640 });
    const { page } = browser;
    try {
      await seedStorage(page, server.url, STORAGE_KEY, mediumDocument);
      await page.goto(`${server.url}#/shifts`);
      await page.locator(".shift-row.picked .shift-fields").waitFor();
      const layout = await page.evaluate(() => {
        const box = (el) => el.getBoundingClientRect();
        const inside = (inner, outer) =>
          inner.left >= outer.left - 0.5 && inner.right <= outer.right + 0.5 && inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5;
        const rows = [...document.querySelectorAll(".shift-row")].map((row) => {
          const r = box(row);
          const summary = row.querySelector(".summary");
          const s = box(summary);
          const used = box(row.querySelector(".used"));
          const controls = [...row.querySelectorAll(".summary > *, .used, .shift-fields input, .shift-fields button")];
          return {
            columns: getComputedStyle(summary).gridTemplateColumns.split(" ").length,
            codeRem: box(summary.querySelector(".code")).width / parseFloat(getComputedStyle(document.documentElement).fontSize),
            besideSummary: used.left >= s.right && used.top < s.bottom && used.bottom > s.top,
            fieldsBelow: [...row.querySelectorAll(".shift-fields")].every((f) => box(f).top >= s.bottom),
            allInside: controls.every((el) => inside(box(el), r)),
          };
        });
        return { rows, overflow: document.documentElement.scrollWidth - window.innerWidth };
      });
      assert.equal(layout.rows.length, medium.shifts.length);
      for (const row of layout.rows) {
        assert.deepEqual(row, { ...row, columns: 4, besideSummary: true, fieldsBelow: true, allInside: true });
        assert.ok(Math.abs(row.codeRem - 4.5) < 0.05, `code column of ${row.codeRem}rem, not 4.5rem`);
      }
      assert.ok(layout.overflow <= 0, `page scrolls sideways by ${layout.overflow}px`);
      assert.deepEqual(browser.errors, []);
    } finally {
      await browser.close();
    }
  });

  it("keeps a long shift code inside its column instead of running into the name", async () => {
    const browser = await launchBrowser({ width: 900, height: 640 });
    const { page } = browser;
    try {
      const shifts = medium.shifts.map((shift, i) => (i === 0 ? { ...shift, code: "OVERNIGHT-ICU", label: "Overnight intensive care" } : shift));
      const longCode = previewDocument({ ...medium, shifts, settings: { ...medium.settings, wizardDone: true } });
      await seedStorage(page, server.url, STORAGE_KEY, longCode);
      await page.goto(`${server.url}#/shifts`);
      const row = page.locator(".shift-row", { hasText: "OVERNIGHT-ICU" });
      await row.waitFor();
      const fit = await row.evaluate((el) => {
        const code = el.querySelector(".summary .code");
        const name = el.querySelector(".summary .name").getBoundingClientRect();
        return { overflow: code.scrollWidth - code.clientWidth, gap: name.left - code.getBoundingClientRect().right, text: code.textContent };
      });
      assert.equal(fit.text, "OVERNIGHT-ICU");
      assert.ok(fit.overflow <= 0, `the code spills ${fit.overflow}px out of its column`);
      assert.ok(fit.gap >= 0, `the code runs ${-fit.gap}px into the name`);
    } finally {
      await browser.close();
    }
  });

  it("keeps the keyboard on a control: New rotation to the chooser, a preset to the new rotation's editor, Delete rotation to the list", async () => {
    const browser = await launchBrowser();
    const { page } = browser;
    try {
      await seedStorage(page, server.url, STORAGE_KEY, document);
      await page.goto(`${server.url}#/shifts`);
      await page.getByRole("heading", { name: "Shifts and rotations" }).waitFor();
      const focused = () =>
        page.evaluate(() => {
          const element = document.activeElement;
          return { tag: element.tagName, text: element.textContent.trim(), label: element.closest("label")?.firstChild.textContent ?? null };
        });
      const newRotation = page.getByRole("button", { name: "New rotation" });
      const questions = [];
      page.on("dialog", (dialog) => {
        questions.push(dialog.message());
        void dialog.accept();
      });

      await newRotation.focus();
      await page.keyboard.press("Enter");
      assert.match((await focused()).text, /^2-2-3 \(Pitman\)/, "the chooser's first preset takes the keyboard");
      await page.keyboard.press("Tab");
      await page.keyboard.press("Tab");
      await page.keyboard.press("Tab");
      await page.keyboard.press("Enter");
      await page.getByRole("heading", { name: "Editing: 4-on-4-off" }).waitFor();
      assert.deepEqual(await focused(), { tag: "INPUT", text: "", label: "Name" }, "the new rotation's Name box takes the keyboard");

      await page.keyboard.press("Shift+Tab");
      await page.keyboard.press("Enter");
      await page.getByRole("group", { name: "Start from a preset" }).waitFor();
      await page.getByRole("button", { name: "Cancel" }).focus();
      await page.keyboard.press("Enter");
      assert.equal((await focused()).text, "New rotation", "Cancel gives the keyboard back to New rotation");

      await page.locator(".rotation-item", { hasText: "4-on-4-off" }).click();
      await page.getByRole("button", { name: "Delete rotation" }).focus();
      await page.keyboard.press("Enter");
      await page.locator(".rotation-item", { hasText: "4-on-4-off" }).waitFor({ state: "detached" });
      assert.deepEqual(questions, ["Delete 4-on-4-off? No one is assigned to it."]);
      assert.match((await focused()).text, /^Weekdays/, "the rotation list, at the rotation now shown, takes the keyboard");
      assert.deepEqual(browser.errors, []);
    } finally {
      await browser.close();
    }
  });
});
