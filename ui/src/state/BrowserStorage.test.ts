// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import { emptyDataset } from "../engine";
import type { SavedMonth } from "../engine/types";
import { BROWSER_DATA_DIR, BrowserStorage } from "./BrowserStorage";
import { LEGACY_STORAGE_KEY, STORAGE_KEY, backupInfoOf, readBrowserState } from "./browserState";

const savedMonth = (month: string, builtAt: string): SavedMonth => ({
  month,
  builtAt,
  frozen: true,
  built: { month, days: [], flags: [], gaps: [], entries: [] },
});

function storedDocument(overrides: Record<string, unknown> = {}): string {
  return JSON.stringify({ data: emptyDataset(), months: {}, closeBackup: null, pendingRestore: null, ...overrides });
}

beforeEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe("BrowserStorage", () => {
  it("serves the empty state without writing anything while nothing is stored", async () => {
    const storage = new BrowserStorage();
    expect(await storage.init()).toEqual({ dataDir: BROWSER_DATA_DIR, corrupt: false, closeBackup: null, error: null });
    expect(await storage.load()).toEqual({ data: emptyDataset(), months: {} });
    expect(localStorage.length).toBe(0);
    expect(BROWSER_DATA_DIR).toBe(
      "Browser preview (this browser's local storage). The installed app uses Documents/Dovanta/",
    );
  });

  it("reads the earlier key when the new one is empty, and the first save writes the new key only", async () => {
    const old = emptyDataset();
    old.settings.subtitle = "Old preview";
    const oldText = storedDocument({ data: old });
    localStorage.setItem(LEGACY_STORAGE_KEY, oldText);
    const storage = new BrowserStorage();

    const { data } = await storage.load();
    expect(data.settings.subtitle).toBe("Old preview");
    data.settings.subtitle = "New";
    await storage.saveDataset(data);

    expect(JSON.parse(localStorage.getItem(STORAGE_KEY)!).data.settings.subtitle).toBe("New");
    expect(localStorage.getItem(LEGACY_STORAGE_KEY)).toBe(oldText);
    expect((await storage.load()).data.settings.subtitle).toBe("New");
  });

  it("prefers the new key over the earlier one", async () => {
    const current = emptyDataset();
    current.settings.subtitle = "current";
    localStorage.setItem(STORAGE_KEY, storedDocument({ data: current }));
    localStorage.setItem(LEGACY_STORAGE_KEY, storedDocument());
    expect((await new BrowserStorage().load()).data.settings.subtitle).toBe("current");
  });

  it.each([
    ["badge", 1, "id", true],
    ["name", 0, "name", false],
    [undefined, "yes", "id", true],
    ["Name", null, "id", false],
  ])("normalises showPeopleBy %j and showMiniCalendars %j", async (by, mini, expectedBy, expectedMini) => {
    const data = emptyDataset() as unknown as { settings: Record<string, unknown> };
    data.settings.showPeopleBy = by;
    data.settings.showMiniCalendars = mini;
    localStorage.setItem(STORAGE_KEY, storedDocument({ data }));
    const { settings } = (await new BrowserStorage().load()).data;
    expect(settings.showPeopleBy).toBe(expectedBy);
    expect(settings.showMiniCalendars).toBe(expectedMini);
  });

  it("fills in what an earlier document lacks, taking the close backup from its backups list", () => {
    const backup = { name: "dovanta-backup.json", at: "2026-03-05T13:03:07.250Z", data: emptyDataset(), months: {} };
    localStorage.setItem(STORAGE_KEY, JSON.stringify({ data: emptyDataset(), backups: [backup] }));
    const state = readBrowserState();
    expect(state.months).toEqual({});
    expect(state.closeBackup).toEqual(backup);
    expect(state.pendingRestore).toBeNull();
    expect(backupInfoOf(state.closeBackup)).toEqual({
      name: "dovanta-backup.json",
      path: "dovanta-backup.json",
      modifiedAt: "2026-03-05T13:03:07.250Z",
    });
  });

  it("empties the saved months in the same write when clearMonths is set, and keeps them otherwise", async () => {
    const storage = new BrowserStorage();
    await storage.saveMonth(savedMonth("2026-03", "2026-03-01T10:00:00.000Z"));
    await storage.saveMonth(savedMonth("2026-04", "2026-03-01T10:00:00.000Z"));
    await storage.saveMonth(savedMonth("2026-03", "2026-03-02T10:00:00.000Z"));
    expect((await storage.load()).months["2026-03"].builtAt).toBe("2026-03-02T10:00:00.000Z");

    await storage.saveDataset(emptyDataset(), { skipBackup: true });
    expect(Object.keys((await storage.load()).months)).toEqual(["2026-03", "2026-04"]);

    const setItem = vi.spyOn(Storage.prototype, "setItem");
    await storage.saveDataset(emptyDataset(), { clearMonths: true });
    expect(setItem).toHaveBeenCalledTimes(1);
    expect(JSON.parse(setItem.mock.calls[0][1]).months).toEqual({});
  });

  it("stores the dataset normalised without changing the caller's copy", async () => {
    const data = emptyDataset();
    data.settings.showPeopleBy = "badge";
    await new BrowserStorage().saveDataset(data);
    expect(data.settings.showPeopleBy).toBe("badge");
    expect(JSON.parse(localStorage.getItem(STORAGE_KEY)!).data.settings.showPeopleBy).toBe("id");
  });

  it("answers a document that is not JSON as damaged with the parser's message, and refuses to load or save it", async () => {
    localStorage.setItem(STORAGE_KEY, "{not json");
    let parserMessage = "";
    try {
      JSON.parse("{not json");
    } catch (e) {
      parserMessage = (e as Error).message;
    }
    const storage = new BrowserStorage();
    expect(await storage.init()).toEqual({ dataDir: "Browser preview", corrupt: true, closeBackup: null, error: parserMessage });
    await expect(storage.load()).rejects.toThrow(parserMessage);
    await expect(storage.saveDataset(emptyDataset())).rejects.toThrow(parserMessage);
    expect(localStorage.getItem(STORAGE_KEY)).toBe("{not json");
  });

  const withData = (changes: Record<string, unknown>) => ({ data: { ...emptyDataset(), ...changes } });
  it.each([
    ["no data", {}],
    ["data without settings", { data: {} }],
    ["null data", { data: null }],
    ["null", null],
    ["settings that are a number", { data: { settings: 3 } }],
    ["settings that are a text", { data: { settings: "x" } }],
    ["settings but no record lists", { data: { settings: {} } }],
    ["a record list that is an object", withData({ people: {} })],
    ["a record list holding null", withData({ shifts: [null] })],
    ["a record list holding a list", withData({ rotations: [[]] })],
    ["saved months that are a list", { ...withData({}), months: [] }],
    ["a saved month without its built month", { ...withData({}), months: { "2026-03": { month: "2026-03" } } }],
    ["a saved month without days", { ...withData({}), months: { "2026-03": { built: { flags: [], gaps: [] } } } }],
  ])("counts a document with %s as damaged, since the page could not load it", async (_case, doc) => {
    localStorage.setItem(STORAGE_KEY, JSON.stringify(doc));
    const init = await new BrowserStorage().init();
    expect(init.corrupt).toBe(true);
    expect(init.error).toBe("The saved browser preview is unreadable.");
    await expect(new BrowserStorage().load()).rejects.toThrow("The saved browser preview is unreadable.");
  });

  it("rejects a save with the browser's error when storage is full", async () => {
    const full = new DOMException("The quota has been exceeded.", "QuotaExceededError");
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw full;
    });
    await expect(new BrowserStorage().saveDataset(emptyDataset())).rejects.toBe(full);
  });
});
