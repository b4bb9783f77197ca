// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { emptyDataset } from "../engine";
import type { BackupInfo, Dataset, Settings } from "../engine/types";
import { FakeStorage } from "../state/testing/fakeStorage";
import { renderProvider } from "../state/testing/renderProvider";
import { BackupsCard } from "./BackupsCard";

const CLOSE_BACKUP: BackupInfo = {
  name: "dovanta-backup.sqlite",
  path: "/home/planner/Documents/Dovanta/backup/dovanta-backup.sqlite",
  modifiedAt: "2026-03-05 14:03",
};

function storageWith(edit: (s: Settings) => void = () => undefined, backups: BackupInfo[] = []): FakeStorage {
  const d: Dataset = emptyDataset();
  d.settings.wizardDone = true;
  edit(d.settings);
  const storage = new FakeStorage(d);
  storage.backups = backups;
  return storage;
}

async function card(storage: FakeStorage) {
  const handle = renderProvider(storage, <BackupsCard />);
  await waitFor(() => expect(handle.state().ready).toBe(true));
  return handle;
}

const helpTexts = () => Array.from(document.querySelectorAll("#backups > p.help")).map((p) => p.textContent);
/** The card's message: the help paragraph after "Last off-PC backup", if any. */
const message = () => {
  const texts = helpTexts();
  const last = texts.findIndex((t) => t?.startsWith("Last off-PC backup: "));
  return texts[last + 1] ?? null;
};
/** Lets every pending promise of the card settle. */
const settle = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));
const click = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
const folderBox = () => screen.getByLabelText("Off-PC folder") as HTMLInputElement;
const daysBox = () => screen.getByLabelText("Remind after this many days") as HTMLInputElement;
const savedSettings = (storage: FakeStorage) => storage.callsOf("saveDataset").map(([d]) => (d as Dataset).settings);
/** The operations called since the start (init, load, listBackups). */
const opsAfterStart = (storage: FakeStorage) => storage.opsCalled().slice(3);

beforeEach(() => window.history.replaceState(null, "", "/#/settings"));
afterEach(cleanup);

describe("BackupsCard texts", () => {
  it("in the program: the data folder, no close backup yet, never copied", async () => {
    await card(storageWith());
    expect(screen.getByRole("heading").textContent).toBe("Backups");
    expect(helpTexts()).toEqual([
      "Dovanta keeps one schedule file in Documents/Dovanta/, never in the install folder. When the app closes it overwrites a single backup, backup/dovanta-backup.sqlite. Files on this PC: /home/planner/Documents/Dovanta.",
      "Saved when the app last closed: not yet",
      "Last off-PC backup: never",
    ]);
    expect(screen.queryByRole("button", { name: "Restore that copy" })).toBeNull();
    expect(folderBox().value).toBe("");
    expect(daysBox().value).toBe("14");
  });

  it("in the browser preview: local storage and a downloaded JSON file", async () => {
    const storage = storageWith();
    storage.mode = "browser";
    await card(storage);
    expect(helpTexts()[0]).toBe(
      "Dovanta keeps one schedule file in Documents/Dovanta/, never in the install folder. When the app closes it overwrites a single backup, backup/dovanta-backup.sqlite. This browser preview stores that data in local storage and downloads a JSON file for a copy outside this PC. The installed app writes real SQLite files.",
    );
  });

  it.each([
    ["2026-03-05 14:03", "Saved when the app last closed: 2026-03-05 14:03"],
    ["2026-03-05T13:03:07.250Z", "Saved when the app last closed: 2026-03-05 13:03"],
    [null, "Saved when the app last closed: not yet"],
  ])("a close backup made at %j reads %j and offers its restore", async (modifiedAt, text) => {
    await card(storageWith(undefined, [{ ...CLOSE_BACKUP, modifiedAt }]));
    expect(helpTexts()[1]).toBe(text);
    expect(screen.getByRole("button", { name: "Restore that copy" })).toBeTruthy();
  });

  it.each([
    ["2026-03-05T14:03:07.250+01:00", "Last off-PC backup: 2026-03-05 14:03"],
    ["2026-03-05T13:03:07.250Z", "Last off-PC backup: 2026-03-05 13:03"],
    ["", "Last off-PC backup: never"],
  ])("an off-PC time of %j reads %j", async (lastOffpcBackupAt, text) => {
    await card(storageWith((s) => (s.lastOffpcBackupAt = lastOffpcBackupAt)));
    expect(helpTexts()[2]).toBe(text);
  });
});

describe("BackupsCard fields", () => {
  it("the folder box stores its text, and null once emptied", async () => {
    const storage = storageWith((s) => (s.backupFolder = "/media/usb"));
    await card(storage);
    expect(folderBox().value).toBe("/media/usb");
    fireEvent.change(folderBox(), { target: { value: "/media/usb/rota " } });
    fireEvent.change(folderBox(), { target: { value: "" } });
    await waitFor(() => expect(savedSettings(storage).map((s) => s.backupFolder)).toEqual(["/media/usb/rota ", null]));
    expect(folderBox().value).toBe("");
  });

  it.each([
    ["30", 30],
    ["1", 1],
    ["-3", -3],
    ["0", 14],
    ["", 14],
    ["2.6", 3],
    ["0.4", 14],
  ])("typing %j into the reminder box stores %i", async (typed, stored) => {
    const storage = storageWith((s) => (s.offpcReminderDays = 7));
    await card(storage);
    fireEvent.change(daysBox(), { target: { value: typed } });
    await waitFor(() => expect(savedSettings(storage).map((s) => s.offpcReminderDays)).toEqual([stored]));
  });

  it("the reminder box keeps what is typed while in use, then shows the stored number", async () => {
    const storage = storageWith((s) => (s.offpcReminderDays = 7));
    await card(storage);
    fireEvent.focus(daysBox());
    fireEvent.change(daysBox(), { target: { value: "" } });
    await waitFor(() => expect(savedSettings(storage)).toHaveLength(1));
    expect(daysBox().value).toBe("");
    fireEvent.blur(daysBox());
    expect(daysBox().value).toBe("14");
  });

  it("Browse stores the chosen folder; a cancelled picker stores nothing", async () => {
    const storage = storageWith();
    await card(storage);
    click("Browse");
    await waitFor(() => expect(storage.opsCalled()).toContain("pickDirectory"));
    await settle();
    expect(storage.callsOf("saveDataset")).toEqual([]);

    storage.pickedDirectory = "/media/usb";
    click("Browse");
    await waitFor(() => expect(folderBox().value).toBe("/media/usb"));
    await waitFor(() => expect(savedSettings(storage).map((s) => s.backupFolder)).toEqual(["/media/usb"]));
  });
});

describe("BackupsCard actions", () => {
  it("Back up now without a folder asks for one and sends nothing", async () => {
    const storage = storageWith((s) => (s.backupFolder = null));
    await card(storage);
    click("Back up now");
    await waitFor(() => expect(message()).toBe("Choose a folder first."));
    expect(opsAfterStart(storage)).toEqual([]);
  });

  it("Back up now copies into the folder, reloads, reads the backups again and names the copy", async () => {
    const storage = storageWith((s) => (s.backupFolder = "/media/usb"));
    await card(storage);
    click("Back up now");
    await waitFor(() => expect(message()).toBe("Copied to /media/usb/dovanta-copy.sqlite"));
    expect(opsAfterStart(storage)).toEqual(["backupToFolder", "load", "listBackups", "listBackups"]);
    expect(storage.callsOf("backupToFolder")).toEqual([["/media/usb"]]);
  });

  it.each([
    ["a refusal of the host", "Could not use that folder: Permission denied (os error 13)", "Could not copy the backup."],
    ["an error of the page", new Error("Failed to execute 'setItem' on 'Storage': the quota has been exceeded."), "Could not copy the backup."],
  ])("Back up now after %s says so and still reads the backups again", async (_name, failure, text) => {
    const storage = storageWith((s) => (s.backupFolder = "/media/usb"));
    await card(storage);
    storage.failNext("backupToFolder", failure);
    click("Back up now");
    await waitFor(() => expect(message()).toBe(text));
    expect(opsAfterStart(storage)).toEqual(["backupToFolder", "listBackups"]);
  });

  it("Restore that copy restores the close backup by its path", async () => {
    const storage = storageWith(undefined, [CLOSE_BACKUP]);
    await card(storage);
    click("Restore that copy");
    await waitFor(() => expect(message()).toBe("Restored the on-close backup."));
    expect(storage.callsOf("restore")).toEqual([[CLOSE_BACKUP.path]]);
  });

  it.each([
    ["restore that copy", "Restore that copy"],
    ["restore from a file", "Restore from a file"],
  ])("a failed %s shows the failure's text", async (_name, button) => {
    const storage = storageWith(undefined, [CLOSE_BACKUP]);
    storage.pickedFile = "/media/usb/dovanta-2026-03-05_140307.sqlite";
    await card(storage);
    storage.failNext("restore", "That backup is from a newer version.");
    click(button);
    await waitFor(() => expect(message()).toBe("That backup is from a newer version."));
  });

  it("Restore from a file says Restored. after a restore and keeps the message when the picker is cancelled", async () => {
    const storage = storageWith((s) => (s.backupFolder = null));
    await card(storage);
    click("Back up now");
    await waitFor(() => expect(message()).toBe("Choose a folder first."));

    click("Restore from a file");
    await waitFor(() => expect(storage.opsCalled()).toContain("pickBackupFile"));
    await settle();
    expect(message()).toBe("Choose a folder first.");
    expect(storage.callsOf("restore")).toEqual([]);

    storage.pickedFile = "/media/usb/dovanta-2026-03-05_140307.sqlite";
    click("Restore from a file");
    await waitFor(() => expect(message()).toBe("Restored."));
    expect(storage.callsOf("restore")).toEqual([["/media/usb/dovanta-2026-03-05_140307.sqlite"]]);
  });
});
