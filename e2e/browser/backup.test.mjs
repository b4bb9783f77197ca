// The browser preview's backups in Chromium: the off-PC copy as a download, restoring it through the
// file chooser, the close backup written when the page unloads, and a damaged preview rescued by a file.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { fixture, launchBrowser, previewDocument, seedStorage, startServer, STORAGE_KEY } from "./support.mjs";

const medium = fixture("medium");
const mediumDocument = previewDocument(medium);

let server;
let files;
before(async () => {
  server = await startServer();
  files = mkdtempSync(join(tmpdir(), "dovanta-backup-files-"));
});
after(async () => {
  await server?.close();
  rmSync(files, { recursive: true, force: true });
});

/** Runs body with a fresh browser seeded with text (when given), opened at hash; every dialog is recorded. */
async function withPage({ text, hash = "#/settings", answers = [] } = {}, body) {
  const browser = await launchBrowser();
  const dialogs = [];
  browser.page.on("dialog", async (dialog) => {
    dialogs.push({ type: dialog.type(), message: dialog.message(), filledIn: dialog.defaultValue() });
    if (dialog.type() === "prompt") await dialog.accept(answers.shift() ?? "");
    else await dialog.accept();
  });
  try {
    if (text !== undefined) await seedStorage(browser.page, server.url, STORAGE_KEY, text);
    await browser.page.goto(`${server.url}${hash}`);
    await body(browser.page, dialogs);
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
}

const storedState = (page) => page.evaluate((key) => JSON.parse(localStorage.getItem(key)), STORAGE_KEY);
const card = (page) => page.locator("#backups");

/** Clicks "Restore from a file" on the screen and answers the browser's file chooser with a file. */
async function restoreFromFile(page, scope, file) {
  const chooser = page.waitForEvent("filechooser");
  await scope.getByRole("button", { name: "Restore from a file" }).click();
  await (await chooser).setFiles(file);
}

describe("browser preview backups", () => {
  it("downloads an off-PC copy into the chosen folder's name and restores it through the file chooser", async () => {
    await withPage({ text: mediumDocument, answers: ["/media/usb"] }, async (page, dialogs) => {
      await card(page).waitFor();
      await card(page).getByRole("button", { name: "Browse" }).click();
      await page.waitForFunction(() => document.querySelector("#backups input[type=text]")?.value === "/media/usb");
      assert.deepEqual(dialogs, [
        { type: "prompt", message: "Folder for a copy outside this PC (a USB drive or OneDrive folder)", filledIn: "" },
      ]);

      const downloading = page.waitForEvent("download");
      await card(page).getByRole("button", { name: "Back up now" }).click();
      const download = await downloading;
      const name = download.suggestedFilename();
      assert.match(name, /^dovanta-\d{4}-\d{2}-\d{2}_\d{6}\.json$/);
      const file = join(files, name);
      await download.saveAs(file);

      const text = readFileSync(file, "utf8");
      assert.deepEqual(text.split("\n").slice(0, 3), ["{", '  "kind": "rostavo-backup",', '  "version": 1,']);
      const copy = JSON.parse(text);
      const stored = await storedState(page);
      assert.equal(copy.data.settings.backupFolder, "/media/usb");
      assert.match(copy.data.settings.lastOffpcBackupAt, /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
      assert.deepEqual(copy.data, stored.data);
      assert.deepEqual(copy.months, {});
      await card(page).getByText(`Copied to /media/usb/${name}`).waitFor();
      const lastCopy = copy.data.settings.lastOffpcBackupAt.replace("T", " ").slice(0, 16);
      await card(page).getByText(`Last off-PC backup: ${lastCopy}`).waitFor();

      // A later edit, then the copy comes back through the file chooser.
      await card(page).getByLabel("Off-PC folder").fill("/elsewhere");
      await page.waitForFunction((key) => JSON.parse(localStorage.getItem(key)).data.settings.backupFolder === "/elsewhere", STORAGE_KEY);
      await restoreFromFile(page, card(page), file);
      await card(page).getByText("Restored.", { exact: true }).waitFor();
      assert.equal(await card(page).getByLabel("Off-PC folder").inputValue(), "/media/usb");
      const restored = await storedState(page);
      assert.deepEqual(restored.data, copy.data);
      assert.equal(restored.pendingRestore, null);
      assert.equal(dialogs.length, 1);
    });
  });

  it("says only that the copy failed when the browser's storage is full", async () => {
    const data = { ...medium, settings: { ...medium.settings, backupFolder: "/media/usb" } };
    await withPage({ text: previewDocument(data) }, async (page) => {
      await card(page).waitFor();
      // Fill this origin's local storage to the last character, so that the copy's settings no longer fit.
      await page.evaluate(() => {
        let filler = "";
        for (let chunk = 1 << 22; chunk >= 1; ) {
          try {
            localStorage.setItem("filler", filler + "x".repeat(chunk));
            filler += "x".repeat(chunk);
          } catch {
            chunk >>= 1;
          }
        }
      });
      await card(page).getByRole("button", { name: "Back up now" }).click();
      await card(page).getByText("Could not copy the backup.", { exact: true }).waitFor();
      assert.equal(await card(page).getByText(/setItem|quota/i).count(), 0);
      assert.equal((await storedState(page)).data.settings.lastOffpcBackupAt, medium.settings.lastOffpcBackupAt);
    });
  });

  it("refuses a JSON file of another kind with the browser's alert and keeps the schedule", async () => {
    const other = join(files, "people.json");
    writeFileSync(other, JSON.stringify({ kind: "something-else", data: medium }));
    await withPage({ text: mediumDocument }, async (page, dialogs) => {
      await card(page).waitFor();
      const before = await page.evaluate((key) => localStorage.getItem(key), STORAGE_KEY);
      const alerted = page.waitForEvent("dialog");
      await restoreFromFile(page, card(page), other);
      await alerted;
      assert.deepEqual(
        dialogs.map((d) => [d.type, d.message]),
        [["alert", "That file is not a Dovanta backup."]],
      );
      assert.equal(await page.evaluate((key) => localStorage.getItem(key), STORAGE_KEY), before);
      assert.equal(await card(page).getByText("Restored.", { exact: true }).count(), 0);
    });
  });

  it("keeps a close backup when the page unloads, shows its UTC time and restores it", async () => {
    await withPage({ text: mediumDocument }, async (page) => {
      await card(page).getByText("Saved when the app last closed: not yet").waitFor();
      await page.reload();
      const { closeBackup } = await storedState(page);
      assert.equal(closeBackup.name, "dovanta-backup.json");
      assert.deepEqual(closeBackup.data, medium);
      await card(page).getByText(`Saved when the app last closed: ${closeBackup.at.replace("T", " ").slice(0, 16)}`).waitFor();

      await card(page).getByLabel("Off-PC folder").fill("/changed");
      await page.waitForFunction((key) => JSON.parse(localStorage.getItem(key)).data.settings.backupFolder === "/changed", STORAGE_KEY);
      await card(page).getByRole("button", { name: "Restore that copy" }).click();
      await card(page).getByText("Restored the on-close backup.").waitFor();
      assert.equal(await card(page).getByLabel("Off-PC folder").inputValue(), "");
      const state = await storedState(page);
      assert.deepEqual(state.data, medium);
      assert.deepEqual(state.closeBackup, closeBackup);
    });
  });

  it("refuses a backup whose dataset the page could not load, and the schedule stays and opens again", async () => {
    const file = join(files, "settings-only.json");
    writeFileSync(file, JSON.stringify({ kind: "rostavo-backup", data: { settings: { wizardDone: true } } }));
    await withPage({ text: mediumDocument }, async (page) => {
      await card(page).waitFor();
      await restoreFromFile(page, card(page), file);
      await card(page).getByText("That backup could not be read. The current schedule was left as it is.").waitFor();
      assert.deepEqual((await storedState(page)).data, medium);

      await page.reload();
      await card(page).waitFor();
      assert.deepEqual((await storedState(page)).data, medium);
    });
  });

  it("opens a stored document it cannot load on the damaged-file screen, which restores the close backup it keeps", async () => {
    const closeBackup = { name: "dovanta-backup.json", at: "2026-03-05T13:03:07.250Z", data: medium, months: {} };
    const damaged = JSON.stringify({ data: { settings: {} }, months: {}, closeBackup, pendingRestore: null });
    await withPage({ text: damaged, hash: "#/people" }, async (page) => {
      await page.getByRole("heading", { name: "The schedule file did not check out" }).waitFor();
      await page.getByText("The saved browser preview is unreadable.").waitFor();
      await page.getByRole("button", { name: "Restore the copy saved when the app last closed (2026-03-05T13:03:07.250Z)" }).click();
      await page.waitForSelector(".rail .nav.active");
      assert.equal(await page.locator("table.roster tbody tr").count(), medium.people.length);
      const state = await storedState(page);
      assert.deepEqual(state.data, medium);
      assert.deepEqual(state.closeBackup, closeBackup);
    });
  });

  it("a damaged preview is replaced by a chosen backup from its damaged-file screen", async () => {
    const file = join(files, "rescue.json");
    writeFileSync(file, JSON.stringify({ kind: "rostavo-backup", version: 1, data: medium }, null, 2));
    await withPage({ text: "{damaged", hash: "#/people" }, async (page, dialogs) => {
      await page.getByRole("heading", { name: "The schedule file did not check out" }).waitFor();
      await restoreFromFile(page, page.locator(".center-page"), file);
      await page.waitForSelector(".rail .nav.active");
      assert.equal(await page.locator(".rail .nav.active > span").first().textContent(), "People");
      const state = await storedState(page);
      assert.deepEqual(state.data, medium);
      assert.deepEqual(state.months, {});
      assert.deepEqual(dialogs, []);
    });
  });
});
