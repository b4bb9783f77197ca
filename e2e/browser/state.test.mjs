// The browser preview's start, damaged-file screen, address hash and frame layout, in Chromium.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { PLACE_IN_PAGE } from "../lib/open_slots.mjs";
import { fixture, launchBrowser, previewDocument, repoRoot, seedStorage, startServer, STORAGE_KEY } from "./support.mjs";

const shotDir = process.env.DOVANTA_SCREENSHOTS ?? join(repoRoot, "build-e2e-browser");
const medium = fixture("medium");
const mediumDocument = previewDocument(medium);

let server;
before(async () => {
  server = await startServer();
  mkdirSync(shotDir, { recursive: true });
});
after(() => server?.close());

/** Runs body with a fresh browser whose page is already seeded (when text is given) and opened at hash. */
async function withPage({ text, hash = "", width, height } = {}, body) {
  const browser = await launchBrowser({ width, height });
  try {
    if (text !== undefined) await seedStorage(browser.page, server.url, STORAGE_KEY, text);
    await browser.page.goto(`${server.url}${hash}`);
    await body(browser.page);
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
}

describe("browser preview", () => {
  it("a first start shows the setup wizard branch and no main layout", async () => {
    await withPage({}, async (page) => {
      await page.waitForSelector(".wizard");
      assert.equal(await page.locator(".rail").count(), 0);
      assert.equal(await page.locator(".center-page").count(), 0);
      assert.equal(new URL(page.url()).hash, "#/month");
      assert.equal(await page.evaluate((k) => localStorage.getItem(k), STORAGE_KEY), null);
    });
  });

  it("a stored document that is not JSON shows the damaged-file screen with the parser's message", async () => {
    await withPage({ text: "{oops" }, async (page) => {
      await page.waitForSelector("h1");
      const parserMessage = await page.evaluate(() => {
        try {
          JSON.parse("{oops");
          return "";
        } catch (e) {
          return e.message;
        }
      });
      assert.equal(await page.locator("h1").textContent(), "The schedule file did not check out");
      const help = await page.locator(".card.stack > p.help").allTextContents();
      assert.deepEqual(help, [parserMessage, "No on-close backup was found."]);
      assert.equal(await page.locator(".rail").count(), 0);
      assert.equal(await page.evaluate((k) => localStorage.getItem(k), STORAGE_KEY), "{oops");
    });
  });

  it("a stored document without settings shows the damaged-file screen with its own sentence", async () => {
    await withPage({ text: '{"data":{}}' }, async (page) => {
      await page.waitForSelector(".card.stack");
      assert.equal(await page.locator(".card.stack > p.help").first().textContent(), "The saved browser preview is unreadable.");
    });
  });

  it("switching views rewrites the hash without adding history entries", async () => {
    await withPage({ text: mediumDocument, hash: "#/people" }, async (page) => {
      await page.waitForSelector(".rail .nav.active");
      assert.equal(await page.locator(".rail .nav.active > span").first().textContent(), "People");
      const entries = await page.evaluate(() => history.length);
      for (const [label, hash] of [
        ["Gaps", "#/gaps"],
        ["Review", "#/review"],
        ["Month", "#/month"],
        ["Settings", "#/settings"],
      ]) {
        await page.locator(".rail .nav", { hasText: label }).click();
        await page.waitForFunction((h) => location.hash === h, hash);
        assert.equal(await page.locator(".rail .nav.active > span").first().textContent(), label);
      }
      assert.equal(await page.evaluate(() => history.length), entries);
      await page.goBack();
      assert.notEqual(new URL(page.url()).hash, "#/month");
    });
  });

  it("another screen opens at its top, whatever the scroll position of the one before", async () => {
    await withPage({ text: mediumDocument, hash: "#/month", height: 600 }, async (page) => {
      await page.waitForSelector(".month-grid");
      await page.evaluate(() => window.scrollTo(0, 400));
      assert.ok((await page.evaluate(() => document.documentElement.scrollTop)) > 0, "the month view scrolls");
      for (const label of ["Review", "People"]) {
        // Clicked in the page: a pointer click would first scroll the rail button into view.
        await page.evaluate((l) => [...document.querySelectorAll(".rail .nav")].find((b) => b.textContent.startsWith(l)).click(), label);
        await page.waitForFunction((h) => location.hash === h, `#/${label.toLowerCase()}`);
        assert.equal(await page.evaluate(() => document.documentElement.scrollTop), 0, label);
        await page.evaluate(() => window.scrollTo(0, 400));
      }
    });
  });

  it("a save that local storage refuses shows the frame's sentence until a later save succeeds", async () => {
    // The fixture's open slots lie in 2026: the preview of March 2026 leads back to that month's view.
    await withPage({ text: mediumDocument, hash: "#/print/2026-03" }, async (page) => {
      await page.locator(".preview-bar button", { hasText: "Back" }).click();
      await page.waitForSelector(".gap-row");
      const sentence = page.locator("main.main > p.error-text");
      const place = () => page.evaluate(`(async () => { ${PLACE_IN_PAGE}; await placeInPage(null); })()`);
      await page.evaluate(() => {
        window.__realSetItem = Storage.prototype.setItem;
        Storage.prototype.setItem = () => {
          throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
        };
      });
      await place();
      await sentence.waitFor();
      assert.equal(await sentence.textContent(), "Could not save that change.");

      await page.evaluate(() => {
        Storage.prototype.setItem = window.__realSetItem;
      });
      await place();
      await sentence.waitFor({ state: "detached" });
      const fills = (overrides) => overrides.filter((o) => o.kind === "fill").length;
      const stored = await page.evaluate((k) => JSON.parse(localStorage.getItem(k)).data.overrides, STORAGE_KEY);
      assert.equal(fills(stored), fills(medium.overrides) + 2);
    });
  });

  it("an unknown view in the address opens the month view and rewrites the hash", async () => {
    await withPage({ text: mediumDocument, hash: "#/nothing" }, async (page) => {
      await page.waitForFunction(() => location.hash === "#/month");
      assert.equal(await page.locator(".rail .nav.active > span").first().textContent(), "Month");
    });
  });

  for (const width of [1280, 900]) {
    it(`lays out the frame at ${width} px`, async () => {
      await withPage({ text: mediumDocument, hash: "#/month", width, height: 860 }, async (page) => {
        await page.waitForSelector(".rail");
        await page.screenshot({ path: join(shotDir, `frame-${width}.png`), fullPage: false });
        const layout = await page.evaluate(() => {
          const box = (sel) => document.querySelector(sel).getBoundingClientRect();
          const style = (sel) => getComputedStyle(document.querySelector(sel));
          const buttons = [...document.querySelectorAll(".rail .nav")].map((b) => b.getBoundingClientRect());
          return {
            rail: box(".rail").toJSON(),
            main: box(".main").toJSON(),
            brandSize: style(".rail .brand").fontSize,
            fine: style(".rail .fine").display,
            offline: style(".rail .brand small").display,
            railBg: style(".rail").backgroundColor,
            buttonTops: buttons.map((b) => Math.round(b.top)),
            buttonHeights: buttons.map((b) => Math.round(b.height)),
            pageWidth: document.documentElement.scrollWidth,
          };
        });
        assert.equal(layout.railBg, "rgb(28, 36, 48)");
        if (width === 1280) {
          assert.equal(layout.rail.width, 216);
          assert.equal(layout.rail.left, 0);
          assert.equal(layout.main.left, 216);
          assert.ok(layout.rail.height >= 860);
          assert.equal(layout.brandSize, "22px");
          assert.equal(layout.fine, "block");
          assert.ok(layout.buttonTops.every((top, i) => i === 0 || top > layout.buttonTops[i - 1]), "rail items stacked");
        } else {
          assert.equal(layout.rail.width, 900);
          assert.ok(layout.main.top >= layout.rail.bottom - 1, "main area under the rail");
          assert.equal(layout.brandSize, "18px");
          assert.equal(layout.fine, "none");
          assert.equal(layout.offline, "none");
          assert.equal(new Set(layout.buttonTops).size, 1, "rail items in one row");
          assert.equal(new Set(layout.buttonHeights).size, 1, "rail labels do not wrap");
          assert.equal(layout.pageWidth, 900, "nothing widens the page");
        }
      });
    });
  }
});
