// The People screen in Chromium: a new person gets an assignment through the rotation menu, driven by the
// keyboard, and the month view places them on the rotation's work days, before and after a reload; typing into
// an assignment's phase and the screen's layout with a realistic team; the roster worked from the keyboard.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { fixture, launchBrowser, previewDocument, seedStorage, startServer, STORAGE_KEY } from "./support.mjs";

const WEEKDAYS_PRESET = "Fixed weekdays (Mon\u2013Fri)";

// The small team's settings with one shift, no people, and one rotation that never works, anchored on a Sunday.
function seedDocument() {
  const data = fixture("small");
  data.people = [];
  data.assignments = [];
  data.weekdayRules = [];
  data.timeOff = [];
  data.overrides = [];
  data.shifts = [{ id: 1, code: "D", label: "Day", startTime: null, endTime: null, printOrder: 1, active: true }];
  data.rotations = [{ id: 1, name: "Never", cycleLengthDays: 1, pattern: "0", anchorDate: "2026-01-04" }];
  return previewDocument(data);
}

let server;
before(async () => {
  server = await startServer();
});
after(() => server?.close());

/** Day numbers of the shown month's cells that hold the line text. */
const daysWithLine = (page, text) =>
  page.evaluate(
    (t) =>
      Array.from(document.querySelectorAll(".month-cell"))
        .filter((cell) => Array.from(cell.querySelectorAll("span:not(.num)")).some((s) => s.textContent === t))
        .map((cell) => Number(cell.querySelector(".num").textContent)),
    text,
  );

/** Monday to Friday of the current local month, as day numbers. */
const weekdaysOfThisMonth = (page) =>
  page.evaluate(() => {
    const now = new Date();
    const days = [];
    for (let d = new Date(now.getFullYear(), now.getMonth(), 1); d.getMonth() === now.getMonth(); d.setDate(d.getDate() + 1)) {
      if (d.getDay() >= 1 && d.getDay() <= 5) days.push(d.getDate());
    }
    return days;
  });

const focusedText = (page) => page.evaluate(() => document.activeElement?.textContent ?? "");

describe("People screen in the browser preview", () => {
  it("adds a person, assigns them through the rotation menu, and the month places them, also after a reload", async () => {
    const browser = await launchBrowser();
    const { page } = browser;
    try {
      await seedStorage(page, server.url, STORAGE_KEY, seedDocument());
      await page.goto(`${server.url}#/people`);
      await page.getByRole("heading", { name: "People", level: 1 }).waitFor();
      assert.equal(await page.getByText("No one is on the roster yet.").count(), 1);

      await page.getByLabel("ID (required)").fill("Q7");
      await page.getByLabel("Name", { exact: true }).first().fill("Quinn");
      await page.getByRole("button", { name: "Add", exact: true }).click();
      await page.locator("table.roster tr.selected").waitFor();
      assert.deepEqual(await page.locator("table.roster tr.selected td").allTextContents(), ["Q7", "Quinn", "Full-time", "Active"]);

      await page.getByRole("button", { name: "Add assignment" }).click();
      const trigger = page.getByRole("button", { name: "Rotation: Never" });
      await trigger.focus();
      await page.keyboard.press("Enter");
      const list = page.getByRole("listbox", { name: "Rotation" });
      await list.waitFor();
      assert.equal(await trigger.getAttribute("aria-expanded"), "true");

      // Escape and a click elsewhere leave the list open; a second press of the button closes it.
      await page.keyboard.press("Escape");
      await page.getByRole("heading", { name: "People", level: 1 }).click();
      assert.equal(await list.isVisible(), true);
      await trigger.focus();
      await page.keyboard.press("Space");
      await list.waitFor({ state: "detached" });

      await page.keyboard.press("Enter");
      await list.waitFor();
      for (let i = 0; i < 5; i += 1) await page.keyboard.press("Tab");
      assert.equal(await focusedText(page), WEEKDAYS_PRESET);
      await page.keyboard.press("Enter");
      await list.waitFor({ state: "detached" });
      await page.getByRole("button", { name: `Rotation: ${WEEKDAYS_PRESET}` }).waitFor();
      // The keyboard stays on the menu, which now shows the choice.
      assert.equal(await page.evaluate(() => document.activeElement.getAttribute("aria-label")), `Rotation: ${WEEKDAYS_PRESET}`);

      await page.waitForFunction(
        ([key, name]) => JSON.parse(localStorage.getItem(key) ?? "{}").data?.rotations?.some((r) => r.name === name),
        [STORAGE_KEY, WEEKDAYS_PRESET],
      );
      const stored = await page.evaluate((key) => JSON.parse(localStorage.getItem(key)).data, STORAGE_KEY);
      assert.deepEqual(stored.people, [{ id: 1, badge: "Q7", name: "Quinn", employment: "full", active: true, notes: null }]);
      assert.deepEqual(stored.rotations[1], { id: 2, name: WEEKDAYS_PRESET, cycleLengthDays: 7, pattern: "0111110", anchorDate: "2026-01-04" });
      assert.equal(stored.assignments.length, 1);
      assert.equal(stored.assignments[0].rotationId, 2);
      assert.equal(stored.assignments[0].effectiveFrom, `${new Date().getFullYear()}-01-01`);

      const expected = await weekdaysOfThisMonth(page);
      await page.locator(".rail .nav", { hasText: "Month" }).click();
      await page.locator(".month-cell").first().waitFor();
      assert.deepEqual(await daysWithLine(page, "Q7 D"), expected);

      await page.reload();
      await page.locator(".month-cell").first().waitFor();
      assert.deepEqual(await daysWithLine(page, "Q7 D"), expected);
      await page.locator(".rail .nav", { hasText: "People" }).click();
      assert.deepEqual(await page.locator("table.roster tr.selected td").allTextContents(), ["Q7", "Quinn", "Full-time", "Active"]);
      await page.getByRole("button", { name: `Rotation: ${WEEKDAYS_PRESET}` }).waitFor();
      assert.deepEqual(browser.errors, []);
    } finally {
      await browser.close();
    }
  });

  it("takes a negative phase typed key by key, drops a fraction, and lays the editor out cleanly", async () => {
    const browser = await launchBrowser();
    const { page } = browser;
    try {
      await seedStorage(page, server.url, STORAGE_KEY, previewDocument(fixture("medium")));
      await page.goto(`${server.url}#/people`);
      const heading = page.getByRole("heading", { name: "People", level: 1 });
      await heading.waitFor();
      // The title lines up with the cards below it, as on the other screens.
      const headingLeft = (await heading.boundingBox()).x;
      const cardLeft = (await page.locator(".split > .card").first().boundingBox()).x;
      assert.ok(Math.abs(headingLeft - cardLeft) < 1, `title at ${headingLeft}, cards at ${cardLeft}`);

      await page.locator("table.roster tr", { hasText: "Tess Young" }).click();
      const row = page.locator(".person-editor .assignment-row").first();
      const phase = row.getByLabel("Phase");
      const storedPhase = () =>
        page.evaluate((key) => JSON.parse(localStorage.getItem(key)).data.assignments.find((a) => a.id === 1)?.phase, STORAGE_KEY);

      await phase.click();
      await page.keyboard.press("Control+A");
      await page.keyboard.type("-3");
      assert.equal(await phase.inputValue(), "-3");
      await page.waitForFunction(([key]) => JSON.parse(localStorage.getItem(key)).data.assignments.find((a) => a.id === 1).phase === -3, [STORAGE_KEY]);

      await page.keyboard.press("Control+A");
      await page.keyboard.type("1.5");
      await row.getByLabel("Crew").click();
      assert.equal(await phase.inputValue(), "1");
      assert.equal(await storedPhase(), 1);

      // The rotation menu's button reads like the boxes beside it; its list is wide enough for every entry on one line.
      const trigger = row.getByRole("button", { name: /^Rotation: / });
      const fontSize = (locator) => locator.evaluate((element) => getComputedStyle(element).fontSize);
      assert.equal(await fontSize(trigger), await fontSize(phase));
      await trigger.click();
      const entries = page.getByRole("listbox", { name: "Rotation" }).getByRole("option");
      const heights = await entries.evaluateAll((buttons) => buttons.map((b) => b.getBoundingClientRect().height));
      assert.equal(heights.length, 5);
      assert.deepEqual(new Set(heights).size, 1, `entry heights ${heights}`);
      assert.deepEqual(browser.errors, []);
    } finally {
      await browser.close();
    }
  });

  it("keeps an emptied phase box empty while it has focus and reads what is typed next as typed, also on a new assignment", async () => {
    const browser = await launchBrowser();
    const { page } = browser;
    try {
      const data = fixture("medium");
      data.assignments.find((a) => a.id === 1).phase = 7;
      await seedStorage(page, server.url, STORAGE_KEY, previewDocument(data));
      await page.goto(`${server.url}#/people`);
      await page.locator("table.roster tr", { hasText: "Tess Young" }).click();
      const personId = data.assignments.find((a) => a.id === 1).personId;
      const phaseOf = (id) =>
        page.waitForFunction(([key, wanted]) => JSON.parse(localStorage.getItem(key)).data.assignments.find((a) => a.id === wanted.id)?.phase === wanted.phase, [STORAGE_KEY, id]);
      const rows = page.locator(".person-editor .assignment-row");

      // Backspace empties the box and stores 0; "-3" then stores -3, and leaving the box keeps it.
      const typeAfterBackspace = async (row, assignmentId) => {
        const phase = row.getByLabel("Phase");
        await phase.click();
        await page.keyboard.press("End");
        await page.keyboard.press("Backspace");
        await phaseOf({ id: assignmentId, phase: 0 });
        assert.equal(await phase.inputValue(), "");
        await page.keyboard.type("-3");
        await phaseOf({ id: assignmentId, phase: -3 });
        assert.equal(await phase.inputValue(), "-3");
        await row.getByLabel("Crew").click();
        assert.equal(await phase.inputValue(), "-3");
      };
      await typeAfterBackspace(rows.first(), 1);

      const before = await rows.count();
      await page.getByRole("button", { name: "Add assignment" }).click();
      await page.waitForFunction((n) => document.querySelectorAll(".person-editor .assignment-row").length === n, before + 1);
      const added = await page.evaluate(
        ([key, person]) => Math.max(...JSON.parse(localStorage.getItem(key)).data.assignments.filter((a) => a.personId === person).map((a) => a.id)),
        [STORAGE_KEY, personId],
      );
      await typeAfterBackspace(rows.last(), added);

      // An emptied box that is left shows the stored 0.
      const phase = rows.last().getByLabel("Phase");
      await phase.click();
      await page.keyboard.press("Control+A");
      await page.keyboard.press("Backspace");
      await phaseOf({ id: added, phase: 0 });
      await rows.last().getByLabel("Crew").click();
      assert.equal(await phase.inputValue(), "0");
      assert.deepEqual(browser.errors, []);
    } finally {
      await browser.close();
    }
  });

  it("keeps an ID that another person has in the editor's box, unsaved and flagged, while later edits are saved", async () => {
    const browser = await launchBrowser();
    const { page } = browser;
    try {
      const data = fixture("medium");
      await seedStorage(page, server.url, STORAGE_KEY, previewDocument(data));
      await page.goto(`${server.url}#/people`);
      await page.locator("table.roster tr", { hasText: "Tess Young" }).click();
      const tess = data.people.find((p) => p.name === "Tess Young");
      const other = data.people.find((p) => p.id !== tess.id && !p.badge.startsWith("~"));
      const stored = () => page.evaluate((key) => JSON.parse(localStorage.getItem(key)).data.people, STORAGE_KEY);
      const editor = page.locator(".person-editor");
      const id = editor.getByLabel("ID", { exact: true });

      await id.fill(other.badge);
      await editor.getByText("Another person has this ID.").waitFor();
      assert.equal(await id.inputValue(), other.badge);

      await editor.getByLabel("Name").fill("Tess Young-Ames");
      await page.waitForFunction(([key, pid]) => JSON.parse(localStorage.getItem(key)).data.people.find((p) => p.id === pid).name === "Tess Young-Ames", [STORAGE_KEY, tess.id]);
      const people = await stored();
      assert.equal(people.find((p) => p.id === tess.id).badge, tess.badge);
      assert.equal(new Set(people.map((p) => p.badge)).size, people.length);

      // Once left, the box shows the stored ID again; a text that differs from every other ID is stored.
      assert.equal(await id.inputValue(), tess.badge);
      assert.equal(await editor.getByText("Another person has this ID.").count(), 0);
      await id.fill(other.badge);
      await editor.getByText("Another person has this ID.").waitFor();
      await page.keyboard.press("End");
      await page.keyboard.type("7");
      await page.waitForFunction(([key, pid, badge]) => JSON.parse(localStorage.getItem(key)).data.people.find((p) => p.id === pid).badge === badge, [STORAGE_KEY, tess.id, `${other.badge}7`]);
      assert.equal(await editor.getByText("Another person has this ID.").count(), 0);
      assert.deepEqual(browser.errors, []);
    } finally {
      await browser.close();
    }
  });

  for (const [width, height] of [[1280, 860], [900, 640]]) {
    it(`at ${width} x ${height} the roster is worked from the keyboard, and the editor of a person far down it is in sight`, async () => {
      const browser = await launchBrowser({ width, height });
      const { page } = browser;
      try {
        const data = fixture("large");
        await seedStorage(page, server.url, STORAGE_KEY, previewDocument(data));
        await page.goto(`${server.url}#/people`);
        await page.locator(".person-editor").waitFor();
        const rows = page.locator("table.roster tbody tr");
        const focusedRow = () =>
          page.evaluate(() => [...document.querySelectorAll("table.roster tbody tr")].indexOf(document.activeElement));
        const editorInSight = () =>
          page.locator(".person-editor > h2").evaluate((heading) => {
            const box = heading.getBoundingClientRect();
            return box.top >= 0 && box.bottom <= window.innerHeight;
          });

        // Tab from Add reaches the roster (at its chosen row), not the editor beyond it.
        await page.getByRole("button", { name: "Add", exact: true }).focus();
        await page.keyboard.press("Tab");
        const first = await focusedRow();
        assert.ok(first >= 0, "Tab from Add does not reach the roster");
        assert.match(await rows.nth(first).getAttribute("class"), /\bselected\b/);

        // Row 200 of 300 by the arrow keys; Enter chooses it and the editor shows that person in sight.
        await page.keyboard.press("Home");
        for (let i = 0; i < 199; i++) await page.keyboard.press("ArrowDown");
        assert.equal(await focusedRow(), 199);
        const label = async (n) => (await rows.nth(n).locator("td").first().textContent()).trim();
        await page.keyboard.press("Enter");
        await page.locator(".person-editor > h2", { hasText: await label(199) }).waitFor();
        assert.match(await rows.nth(199).getAttribute("class"), /\bselected\b/);
        assert.equal(await editorInSight(), true, "the editor is out of sight after Enter on row 200");

        // Space on the next row chooses that one; the keyboard stays on the roster.
        await page.keyboard.press("ArrowDown");
        await page.keyboard.press("Space");
        await page.locator(".person-editor > h2", { hasText: await label(200) }).waitFor();
        assert.equal(await focusedRow(), 200);
        assert.equal(await editorInSight(), true, "the editor is out of sight after Space on row 201");

        // Shift+Tab leaves the roster for Add, and Tab comes back to the chosen row.
        await page.keyboard.press("Shift+Tab");
        assert.equal(await page.evaluate(() => document.activeElement.textContent), "Add");
        await page.keyboard.press("Tab");
        assert.equal(await focusedRow(), 200);
        assert.deepEqual(browser.errors, []);
      } finally {
        await browser.close();
      }
    });
  }
});
