// The settings screen and the off-PC reminder in the browser preview, in Chromium: the banner leads
// to the Backups card, Back up now downloads the JSON copy and ends the reminder, and the update
// check reads the version document through the browser's own fetch.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { after, before, describe, it } from "node:test";
import { fixture, launchBrowser, previewDocument, seedStorage, startServer, STORAGE_KEY } from "./support.mjs";

const UPDATE_URL = "https://quenwick.example/downloads/dovanta/version.json";
const smallDocument = previewDocument(fixture("small"));

let server;
before(async () => {
  server = await startServer();
});
after(() => server?.close());

async function withPage(hash, body, size) {
  const browser = await launchBrowser(size);
  try {
    await seedStorage(browser.page, server.url, STORAGE_KEY, smallDocument);
    await browser.page.goto(`${server.url}${hash}`);
    await body(browser.page);
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
}

const storedSettings = (page) => page.evaluate((key) => JSON.parse(localStorage.getItem(key)).data.settings, STORAGE_KEY);

describe("settings in the browser preview", () => {
  it("the reminder leads to the Backups card, whose copy downloads a JSON file and ends the reminder", async () => {
    await withPage("#/month", async (page) => {
      const banner = page.locator(".banner p");
      await banner.waitFor();
      assert.equal(
        await banner.textContent(),
        "The last backup outside this PC has not been made yet. Copy the schedule to a USB drive or OneDrive folder.",
      );
      await page.getByRole("button", { name: "Back up", exact: true }).click();
      await page.locator("#backups").waitFor();
      assert.equal(new URL(page.url()).hash, "#/settings");

      await page.getByLabel("Off-PC folder").fill("E:\\Backups");
      const [download] = await Promise.all([
        page.waitForEvent("download"),
        page.getByRole("button", { name: "Back up now" }).click(),
      ]);
      assert.match(download.suggestedFilename(), /^dovanta-\d{4}-\d\d-\d\d_\d{6}\.json$/);
      const copy = JSON.parse(await readFile(await download.path(), "utf8"));
      assert.equal(copy.kind, "rostavo-backup");
      assert.equal(copy.data.settings.backupFolder, "E:\\Backups");

      const message = page.locator("#backups > p.help").last();
      await page.waitForFunction(() => document.querySelector("#backups > p.help:last-of-type")?.textContent.startsWith("Copied to "));
      assert.match(await message.textContent(), /^Copied to E:\\Backups[\\/]dovanta-\d{4}-\d\d-\d\d_\d{6}\.json$/);
      const settings = await storedSettings(page);
      assert.equal(settings.backupFolder, "E:\\Backups");
      assert.equal(
        await page.locator("#backups > p.help", { hasText: "Last off-PC backup: " }).textContent(),
        `Last off-PC backup: ${settings.lastOffpcBackupAt.slice(0, 16).replace("T", " ")}`,
      );

      await page.locator(".rail button", { hasText: "Month" }).click();
      await page.locator(".month-grid").waitFor();
      assert.equal(await page.locator(".banner").count(), 0);
    });
  });

  it("a copy's long path without blanks or hyphens wraps inside the card in a narrow window", async () => {
    const folder = "/media/planner/KINGSTONDATATRAVELER64GB/Dienstplansicherungen/MainStreetClinicNotaufnahmeUndIntensivstation/Nachtdienstplaene2026/Archiv";
    await withPage("#/settings", async (page) => {
      await page.getByLabel("Off-PC folder").fill(folder);
      await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name: "Back up now" }).click()]);
      const message = page.locator("#backups > p.help", { hasText: "Copied to " });
      await message.waitFor();
      assert.ok((await message.textContent()).startsWith(`Copied to ${folder}/`));
      const widths = await page.evaluate(() => {
        const card = document.querySelector("#backups");
        return { card: card.clientWidth, content: card.scrollWidth, page: document.documentElement.scrollWidth, window: innerWidth };
      });
      assert.ok(widths.content <= widths.card && widths.page <= widths.window, JSON.stringify(widths));
    }, { width: 900, height: 640 });
  });

  it("edits reach local storage at once, and the update check reads the version document", async () => {
    await withPage("#/settings", async (page) => {
      await page.getByLabel("Title format").fill("Rota {Month}");
      await page.getByLabel("Paper").selectOption("legal");
      await page.waitForFunction((key) => JSON.parse(localStorage.getItem(key)).data.settings.paper === "legal", STORAGE_KEY);
      const settings = await storedSettings(page);
      assert.deepEqual([settings.titleFormat, settings.paper], ["Rota {Month}", "legal"]);

      let asked = 0;
      await page.route(UPDATE_URL, (route) => {
        asked += 1;
        return route.fulfill({
          status: 200,
          headers: { "access-control-allow-origin": "*" },
          contentType: "application/json",
          body: JSON.stringify({ latest: "v1.1.5", download_url: "https://quenwick.example/downloads/dovanta/" }),
        });
      });
      await page.getByRole("button", { name: "Check for updates" }).click();
      await page.getByText("Dovanta 1.1.5 is up to date.").waitFor();
      assert.equal(asked, 1);

      await page.unroute(UPDATE_URL);
      await page.route(UPDATE_URL, (route) => route.abort("internetdisconnected"));
      await page.getByRole("button", { name: "Check for updates" }).click();
      await page.getByText("Couldn't check right now.").waitFor();
      assert.equal(await page.getByText("Dovanta 1.1.5 is up to date.").count(), 0);
    });
  });
});
