// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { offpcReminderDue } from "../backup/offpcReminder";
import { emptyDataset } from "../engine";
import type { Dataset, SavedMonth, SavedMonths } from "../engine/types";
import {
  BACKUP_FILE_TYPES,
  BrowserStorage,
  FOLDER_QUESTION,
  UNREADABLE_BACKUP,
  UNREADABLE_FILE,
} from "./BrowserStorage";
import { jsonBackupText } from "./browserBackupFile";
import { type BrowserState, type StoredBackup, STORAGE_KEY } from "./browserState";

const savedMonth = (month: string): SavedMonth => ({
  month,
  builtAt: `${month}-01T10:00:00.000Z`,
  frozen: true,
  built: { month, days: [], flags: [], gaps: [], entries: [] },
});

function dataset(subtitle: string): Dataset {
  const data = emptyDataset();
  data.settings.subtitle = subtitle;
  return data;
}

function stored(name: string, subtitle: string, months = {}): StoredBackup {
  return { name, at: "2026-03-01T08:00:00.000Z", data: dataset(subtitle), months };
}

function store(state: Partial<BrowserState>): void {
  const full: BrowserState = { data: dataset("current"), months: {}, closeBackup: null, pendingRestore: null, ...state };
  localStorage.setItem(STORAGE_KEY, JSON.stringify(full));
}

function storedState(): BrowserState {
  return JSON.parse(localStorage.getItem(STORAGE_KEY)!);
}

/** Fixes the clock at a local time; only Date is faked, so promises and events run as usual. */
function clockAt(date: Date): void {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(date);
}

/** What the next download link handed to the browser. */
interface Download {
  name: string;
  href: string;
  blob: Blob;
  inDocument: boolean;
}

function recordDownloads(): { downloads: Download[]; revoked: string[] } {
  const blobs = new Map<string, Blob>();
  const downloads: Download[] = [];
  const revoked: string[] = [];
  let next = 0;
  URL.createObjectURL = vi.fn((blob: Blob) => {
    const url = `blob:test/${++next}`;
    blobs.set(url, blob);
    return url;
  });
  URL.revokeObjectURL = vi.fn((url: string) => void revoked.push(url));
  vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
    downloads.push({ name: this.download, href: this.href, blob: blobs.get(this.href)!, inDocument: this.isConnected });
  });
  return { downloads, revoked };
}

/** What the file chooser will report when it opens: a file, no file, or a cancel. */
type ChooserAnswer = { name: string; text: () => Promise<string> } | "none" | "cancel";

function answerFileChooser(answer: ChooserAnswer): { accept: string[] } {
  const seen = { accept: [] as string[] };
  vi.spyOn(HTMLInputElement.prototype, "click").mockImplementation(function (this: HTMLInputElement) {
    seen.accept.push(this.accept);
    expect(this.type).toBe("file");
    expect(this.isConnected).toBe(true);
    if (answer === "cancel") {
      this.dispatchEvent(new Event("cancel"));
      return;
    }
    Object.defineProperty(this, "files", { value: answer === "none" ? [] : [answer] });
    this.dispatchEvent(new Event("change"));
  });
  return seen;
}

const fileOf = (name: string, content: string) => ({ name, text: async () => content });

beforeEach(() => {
  localStorage.clear();
  document.body.innerHTML = "";
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("BrowserStorage close backup", () => {
  it("keeps the stored dataset and months as the close backup when the page closes, replacing the former one", async () => {
    store({ months: { "2026-03": savedMonth("2026-03") }, closeBackup: stored("dovanta-backup.json", "older") });
    clockAt(new Date("2026-03-05T13:03:07.250Z"));
    const storage = new BrowserStorage();

    const info = await storage.backup("close");

    const expected = { name: "dovanta-backup.json", path: "dovanta-backup.json", modifiedAt: "2026-03-05T13:03:07.250Z" };
    expect(info).toEqual(expected);
    expect(storedState().closeBackup).toEqual({
      name: "dovanta-backup.json",
      at: "2026-03-05T13:03:07.250Z",
      data: dataset("current"),
      months: { "2026-03": savedMonth("2026-03") },
    });
    expect(await storage.listBackups()).toEqual([expected]);
    expect((await storage.init()).closeBackup).toEqual(expected);
  });

  it.each([["manual"], [""], ["Close"], ["exit"]])("makes no backup and writes nothing for the reason %j", async (reason) => {
    store({});
    const before = localStorage.getItem(STORAGE_KEY);
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    expect(await new BrowserStorage().backup(reason)).toBeNull();
    expect(setItem).not.toHaveBeenCalled();
    expect(localStorage.getItem(STORAGE_KEY)).toBe(before);
  });

  it("lists nothing until the first close", async () => {
    store({ pendingRestore: stored("picked.json", "picked") });
    expect(await new BrowserStorage().listBackups()).toEqual([]);
  });

  it("leaves a damaged stored document as it is when the page closes", async () => {
    localStorage.setItem(STORAGE_KEY, "{damaged");
    await expect(new BrowserStorage().backup("close")).rejects.toBeInstanceOf(SyntaxError);
    expect(localStorage.getItem(STORAGE_KEY)).toBe("{damaged");
  });
});

describe("BrowserStorage off-PC copy", () => {
  it("records the copy in the stored settings and downloads them inside the file", async () => {
    const { downloads, revoked } = recordDownloads();
    store({ months: { "2026-03": savedMonth("2026-03") } });
    const now = new Date(2026, 2, 5, 14, 3, 7, 250);
    clockAt(now);

    const info = await new BrowserStorage().backupToFolder("E:\\Backups");

    expect(info).toEqual({
      name: "dovanta-2026-03-05_140307.json",
      path: "E:\\Backups/dovanta-2026-03-05_140307.json",
      modifiedAt: now.toISOString(),
    });
    const { settings } = storedState().data;
    expect([settings.lastOffpcBackupAt, settings.backupFolder]).toEqual([now.toISOString(), "E:\\Backups"]);

    expect(downloads).toHaveLength(1);
    const [download] = downloads;
    expect(download.name).toBe("dovanta-2026-03-05_140307.json");
    expect(download.inDocument).toBe(true);
    expect(download.blob.type).toBe("application/json");
    const text = await download.blob.text();
    expect(text.split("\n").slice(0, 3)).toEqual(["{", '  "kind": "rostavo-backup",', '  "version": 1,']);
    const file = JSON.parse(text);
    expect(file.data).toEqual(storedState().data);
    expect(file.months).toEqual({ "2026-03": savedMonth("2026-03") });
    expect(revoked).toEqual([download.href]);
    expect(document.querySelectorAll("a")).toHaveLength(0);
  });

  it("records the copy in UTC, so a late evening copy west of Greenwich starts the reminder count the next day", async () => {
    const zone = process.env.TZ;
    process.env.TZ = "America/New_York";
    try {
      recordDownloads();
      store({});
      clockAt(new Date(2026, 2, 5, 20, 30, 0));
      const info = await new BrowserStorage().backupToFolder("/media/usb");

      expect(info.name).toBe("dovanta-2026-03-05_203000.json");
      const data = storedState().data;
      expect(data.settings.lastOffpcBackupAt).toBe("2026-03-06T01:30:00.000Z");
      expect(offpcReminderDue(data, "2026-03-20")).toBe(false);
      expect(offpcReminderDue(data, "2026-03-21")).toBe(true);
    } finally {
      if (zone === undefined) delete process.env.TZ;
      else process.env.TZ = zone;
    }
  });

  it("downloads nothing when the settings cannot be stored", async () => {
    const { downloads } = recordDownloads();
    store({});
    const full = new DOMException("The quota has been exceeded.", "QuotaExceededError");
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw full;
    });
    await expect(new BrowserStorage().backupToFolder("/media/usb")).rejects.toBe(full);
    expect(downloads).toEqual([]);
  });
});

describe("BrowserStorage restore", () => {
  it.each([
    // name asked, pending restore, close backup, restored subtitle, close backup kept
    ["a picked file wins over the close backup of the same name", "dovanta-backup.json", "dovanta-backup.json", "picked"],
    ["the close backup when the picked file has another name", "dovanta-backup.json", "other.json", "closed"],
    ["the close backup when nothing was picked", "dovanta-backup.json", null, "closed"],
    ["a picked file by its own name", "other.json", "other.json", "picked"],
  ])("restores %s", async (_case, name, pendingName, restored) => {
    const closeBackup = stored("dovanta-backup.json", "closed", { "2026-01": savedMonth("2026-01") });
    const pendingRestore = pendingName ? stored(pendingName, "picked", { "2026-02": savedMonth("2026-02") }) : null;
    store({ months: { "2026-03": savedMonth("2026-03") }, closeBackup, pendingRestore });

    await new BrowserStorage().restore(name);

    const state = storedState();
    expect(state.data.settings.subtitle).toBe(restored);
    expect(Object.keys(state.months)).toEqual([restored === "picked" ? "2026-02" : "2026-01"]);
    expect(state.pendingRestore).toBeNull();
    expect(state.closeBackup).toEqual(closeBackup);
  });

  it.each([
    ["a name no stored backup has", "missing.json", stored("picked.json", "picked")],
    ["a picked file whose data has no settings", "picked.json", { ...stored("picked.json", "x"), data: {} as Dataset }],
    ["a picked file whose settings are not an object", "picked.json", { ...stored("picked.json", "x"), data: { settings: 3 } as unknown as Dataset }],
    ["a picked file with settings but no record lists", "picked.json", { ...stored("picked.json", "x"), data: { settings: { wizardDone: true } } as unknown as Dataset }],
    ["a picked file whose saved months cannot be shown", "picked.json", { ...stored("picked.json", "x"), months: { "2026-03": {} } as unknown as SavedMonths }],
    ["a close backup whose people are not a list", "dovanta-backup.json", null],
  ])("refuses %s and changes nothing", async (_case, name, pendingRestore) => {
    const closeBackup = stored("dovanta-backup.json", "closed");
    if (pendingRestore === null) (closeBackup.data as unknown as Record<string, unknown>).people = { 1: "Ada" };
    store({ closeBackup, pendingRestore });
    const before = localStorage.getItem(STORAGE_KEY);
    await expect(new BrowserStorage().restore(name)).rejects.toThrow(new Error(UNREADABLE_BACKUP));
    expect(localStorage.getItem(STORAGE_KEY)).toBe(before);
  });

  it("offers the close backup of a document it cannot load, and restoring it mends the document", async () => {
    const closeBackup = stored("dovanta-backup.json", "closed", { "2026-01": savedMonth("2026-01") });
    localStorage.setItem(STORAGE_KEY, JSON.stringify({ data: { settings: { wizardDone: true } }, months: {}, closeBackup }));
    const storage = new BrowserStorage();
    expect(await storage.init()).toEqual({
      dataDir: "Browser preview",
      corrupt: true,
      closeBackup: { name: "dovanta-backup.json", path: "dovanta-backup.json", modifiedAt: closeBackup.at },
      error: "The saved browser preview is unreadable.",
    });

    await storage.restore("dovanta-backup.json");

    expect((await storage.init()).corrupt).toBe(false);
    expect(await storage.load()).toEqual({ data: dataset("closed"), months: { "2026-01": savedMonth("2026-01") } });
    expect(storedState().closeBackup).toEqual(closeBackup);
  });

  it("offers no close backup of a damaged document when that backup cannot be loaded either", async () => {
    const closeBackup = { ...stored("dovanta-backup.json", "closed"), data: { settings: {} } };
    const damaged = JSON.stringify({ data: { settings: {} }, closeBackup });
    localStorage.setItem(STORAGE_KEY, damaged);
    const storage = new BrowserStorage();
    expect((await storage.init()).closeBackup).toBeNull();
    await expect(storage.restore("dovanta-backup.json")).rejects.toThrow(new Error(UNREADABLE_BACKUP));
    expect(localStorage.getItem(STORAGE_KEY)).toBe(damaged);
  });

  it("normalises the restored settings, and restores a close backup of an earlier version without months", async () => {
    const old = dataset("old");
    (old.settings as unknown as Record<string, unknown>).showPeopleBy = "badge";
    (old.settings as unknown as Record<string, unknown>).showMiniCalendars = 1;
    const earlier = { name: "dovanta-backup.json", at: "2025-12-01T08:00:00.000Z", data: old };
    localStorage.setItem(
      STORAGE_KEY,
      JSON.stringify({ data: dataset("current"), months: { "2026-03": savedMonth("2026-03") }, backups: [earlier] }),
    );
    const storage = new BrowserStorage();

    await storage.restore("dovanta-backup.json");

    const { data, months } = await storage.load();
    expect([data.settings.subtitle, data.settings.showPeopleBy, data.settings.showMiniCalendars]).toEqual(["old", "id", true]);
    expect(months).toEqual({});
  });
});

describe("BrowserStorage pickers", () => {
  it.each([
    ["E:\\Backups", "E:\\Backups"],
    ["", null],
    [null, null],
  ])("pickDirectory answers %j with %j, asking with the stored folder filled in", async (answer, result) => {
    const data = dataset("current");
    data.settings.backupFolder = "/media/usb";
    store({ data });
    const prompt = vi.spyOn(window, "prompt").mockReturnValue(answer);
    expect(await new BrowserStorage().pickDirectory()).toBe(result);
    expect(prompt).toHaveBeenCalledWith(FOLDER_QUESTION, "/media/usb");
  });

  it("pickDirectory fills in nothing when no folder is stored", async () => {
    const prompt = vi.spyOn(window, "prompt").mockReturnValue(null);
    await new BrowserStorage().pickDirectory();
    expect(prompt).toHaveBeenCalledWith("Folder for a copy outside this PC (a USB drive or OneDrive folder)", "");
  });

  it("keeps a chosen backup without months as the pending restore, which restore then applies with no saved months", async () => {
    store({ months: { "2026-03": savedMonth("2026-03") }, pendingRestore: stored("earlier.json", "earlier") });
    const chooser = answerFileChooser(fileOf("copy.json", JSON.stringify({ kind: "rostavo-backup", data: dataset("from file") })));
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    clockAt(new Date("2026-03-06T09:00:00.000Z"));
    const storage = new BrowserStorage();

    expect(await storage.pickBackupFile()).toBe("copy.json");

    expect(chooser.accept).toEqual([BACKUP_FILE_TYPES]);
    expect(BACKUP_FILE_TYPES).toBe(".json,application/json,.sqlite");
    expect(document.querySelectorAll("input")).toHaveLength(0);
    expect(alert).not.toHaveBeenCalled();
    expect(storedState().pendingRestore).toEqual({
      name: "copy.json",
      at: "2026-03-06T09:00:00.000Z",
      data: dataset("from file"),
      months: {},
    });
    expect(storedState().data.settings.subtitle).toBe("current");

    await storage.restore("copy.json");
    expect(await storage.load()).toEqual({ data: dataset("from file"), months: {} });
    expect(storedState().pendingRestore).toBeNull();
  });

  it.each([
    ["another kind of JSON", fileOf("other.json", '{"kind":"something","data":{}}'), "That file is not a Dovanta backup."],
    ["a backup whose data is null", fileOf("b.json", '{"kind":"rostavo-backup","data":null}'), "That file is not a Dovanta backup."],
    ["a SQLite file", fileOf("dovanta-backup.sqlite", "SQLite format 3\u0000"), "parser"],
    ["a file that cannot be read, without a message", { name: "gone.json", text: () => Promise.reject("gone") }, UNREADABLE_FILE],
    ["a file that fails with an empty message", { name: "gone.json", text: () => Promise.reject(new Error("")) }, UNREADABLE_FILE],
  ])("refuses %s with an alert, gives null and stores nothing", async (_case, file, message) => {
    store({ pendingRestore: stored("earlier.json", "earlier") });
    const before = localStorage.getItem(STORAGE_KEY);
    answerFileChooser(file);
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);

    expect(await new BrowserStorage().pickBackupFile()).toBeNull();

    let expected = message;
    if (message === "parser") {
      try {
        JSON.parse("SQLite format 3\u0000");
      } catch (e) {
        expected = (e as Error).message;
      }
    }
    expect(alert.mock.calls).toEqual([[expected]]);
    expect(localStorage.getItem(STORAGE_KEY)).toBe(before);
  });

  it("shows the browser's error when the pending restore cannot be stored", async () => {
    answerFileChooser(fileOf("copy.json", jsonBackupText(dataset("x"), {})));
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    });
    expect(await new BrowserStorage().pickBackupFile()).toBeNull();
    expect(alert.mock.calls).toEqual([["The quota has been exceeded."]]);
  });

  it.each([["cancel" as const], ["none" as const]])("gives null without an alert when the chooser reports %s", async (answer) => {
    store({});
    const before = localStorage.getItem(STORAGE_KEY);
    answerFileChooser(answer);
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    expect(await new BrowserStorage().pickBackupFile()).toBeNull();
    expect(alert).not.toHaveBeenCalled();
    expect(localStorage.getItem(STORAGE_KEY)).toBe(before);
    expect(document.querySelectorAll("input")).toHaveLength(0);
  });

  it.each([["{damaged"], ['{"data":{}}']])("replaces a damaged stored document %j with a chosen backup", async (damaged) => {
    localStorage.setItem(STORAGE_KEY, damaged);
    const storage = new BrowserStorage();
    expect((await storage.init()).corrupt).toBe(true);
    answerFileChooser(fileOf("copy.json", jsonBackupText(dataset("rescued"), { "2026-03": savedMonth("2026-03") })));

    const name = await storage.pickBackupFile();
    expect(name).toBe("copy.json");
    await storage.restore(name!);

    expect((await storage.init()).corrupt).toBe(false);
    expect(await storage.load()).toEqual({ data: dataset("rescued"), months: { "2026-03": savedMonth("2026-03") } });
  });

  it.each([
    ["an empty data object", '{"kind":"rostavo-backup","data":{}}'],
    ["data that is a text", '{"kind":"rostavo-backup","data":"people"}'],
  ])("keeps a damaged stored document when the chosen backup holds %s that could not be restored", async (_case, text) => {
    const damaged = '{"data":{"people":[{"id":1}]}}';
    localStorage.setItem(STORAGE_KEY, damaged);
    answerFileChooser(fileOf("broken.json", text));
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);

    expect(await new BrowserStorage().pickBackupFile()).toBeNull();

    expect(alert.mock.calls).toEqual([[UNREADABLE_BACKUP]]);
    expect(localStorage.getItem(STORAGE_KEY)).toBe(damaged);
  });

  it("restores what an off-PC copy downloaded", async () => {
    const { downloads } = recordDownloads();
    const data = dataset("copied");
    data.people.push({ id: 1, badge: "17", name: "Ada", employment: "full", active: true, notes: null });
    store({ data, months: { "2026-03": savedMonth("2026-03") } });
    const storage = new BrowserStorage();
    await storage.backupToFolder("/media/usb");
    const copied = await storage.load();
    await storage.saveDataset(dataset("changed later"), { clearMonths: true });

    const text = await downloads[0].blob.text();
    answerFileChooser(fileOf(downloads[0].name, text));
    await storage.restore((await storage.pickBackupFile())!);

    expect(await storage.load()).toEqual(copied);
  });
});
