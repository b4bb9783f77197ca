import { beforeEach, describe, expect, it, vi } from "vitest";
import { emptyDataset } from "../engine";
import type { SavedMonth } from "../engine/types";
import { argumentsJson, isMarked } from "../shell/argumentsJson";
import { DesktopStorage } from "./DesktopStorage";

const invoke = vi.fn<(command: string, args?: Record<string, unknown>) => Promise<unknown>>();
const open = vi.fn<(options: Record<string, unknown>) => Promise<unknown>>();
vi.mock("../shell/core", () => ({ invoke: (command: string, args?: Record<string, unknown>) => invoke(command, args) }));
vi.mock("../shell/dialog", () => ({ open: (options: Record<string, unknown>) => open(options) }));

beforeEach(() => {
  invoke.mockReset().mockResolvedValue(null);
  open.mockReset().mockResolvedValue(null);
});

const saved: SavedMonth = { month: "2026-03", builtAt: "2026-03-01T10:00:00.000Z", frozen: true, built: { month: "2026-03", days: [], flags: [], gaps: [], entries: [] } };
const data = emptyDataset();

describe("DesktopStorage", () => {
  it.each([
    ["init", (s: DesktopStorage) => s.init(), "init_app", undefined],
    ["load", (s: DesktopStorage) => s.load(), "load_state", undefined],
    ["saveDataset without options", (s: DesktopStorage) => s.saveDataset(data), "save_dataset_cmd", { data, clearMonths: false, skipBackup: false }],
    ["saveDataset with options", (s: DesktopStorage) => s.saveDataset(data, { clearMonths: true, skipBackup: true }), "save_dataset_cmd", { data, clearMonths: true, skipBackup: true }],
    ["saveDataset with one option", (s: DesktopStorage) => s.saveDataset(data, { skipBackup: true }), "save_dataset_cmd", { data, clearMonths: false, skipBackup: true }],
    ["saveMonth", (s: DesktopStorage) => s.saveMonth(saved), "save_month_cmd", { saved }],
    ["backup", (s: DesktopStorage) => s.backup("close"), "backup", { reason: "close" }],
    ["listBackups", (s: DesktopStorage) => s.listBackups(), "list_backups", undefined],
    ["backupToFolder", (s: DesktopStorage) => s.backupToFolder("/media/usb"), "backup_to_folder", { folder: "/media/usb" }],
    ["restore", (s: DesktopStorage) => s.restore("/media/usb/x.sqlite"), "restore_backup", { path: "/media/usb/x.sqlite" }],
  ])("%s makes exactly one host call", async (_name, run, command, args) => {
    await run(new DesktopStorage());
    expect(invoke.mock.calls).toEqual([[command, args]]);
    expect(open).not.toHaveBeenCalled();
  });

  it("marks a saved dataset's lists as unchanging, so that the next save reuses their text", async () => {
    const dataset = emptyDataset();
    dataset.people.push({ id: 1, badge: "A1", name: "Ann" } as (typeof dataset.people)[number]);
    await new DesktopStorage().saveDataset(dataset);
    const first = argumentsJson({ data: dataset });
    dataset.people[0].name = "changed in place, which the page never does";
    expect(argumentsJson({ data: dataset })).toBe(first);
  });

  it("marks the records of a saved dataset's lists too", async () => {
    const dataset = emptyDataset();
    dataset.people.push({ id: 1, badge: "A1", name: "Ann" } as (typeof dataset.people)[number]);
    await new DesktopStorage().saveDataset(dataset);
    expect([dataset.people, dataset.people[0], dataset.settings].map(isMarked)).toEqual([true, true, true]);
  });

  it("marks a saved month as unchanging", async () => {
    const month: SavedMonth = { ...saved, built: { ...saved.built } };
    await new DesktopStorage().saveMonth(month);
    expect(isMarked(month)).toBe(true);
  });

  it("hands back the host's reply", async () => {
    const reply = { dataDir: "/home/a/Documents/Dovanta", corrupt: false, closeBackup: null, error: null };
    invoke.mockResolvedValueOnce(reply);
    expect(await new DesktopStorage().init()).toBe(reply);
  });

  it("passes the host's refusal on unchanged, as a plain text", async () => {
    invoke.mockRejectedValueOnce("Command backup not found");
    await expect(new DesktopStorage().backup("close")).rejects.toBe("Command backup not found");
    invoke.mockRejectedValueOnce("UNIQUE constraint failed: person.badge");
    await expect(new DesktopStorage().saveDataset(data)).rejects.toBe("UNIQUE constraint failed: person.badge");
    expect(invoke).toHaveBeenCalledTimes(2);
  });

  it.each([
    [null, null],
    ["/media/usb", "/media/usb"],
    [["/a", "/b"], null],
  ])("pickDirectory answered with %j gives %j and sends nothing to the host", async (answer, result) => {
    open.mockResolvedValueOnce(answer);
    expect(await new DesktopStorage().pickDirectory()).toBe(result);
    expect(open.mock.calls).toEqual([[{ directory: true, multiple: false, title: "Choose a backup folder outside Dovanta" }]]);
    expect(invoke).not.toHaveBeenCalled();
  });

  it("pickBackupFile offers SQLite backups only", async () => {
    open.mockResolvedValueOnce("/media/usb/dovanta-2026-03-05_140307.sqlite");
    expect(await new DesktopStorage().pickBackupFile()).toBe("/media/usb/dovanta-2026-03-05_140307.sqlite");
    expect(open.mock.calls).toEqual([
      [{ directory: false, multiple: false, title: "Choose a Dovanta backup", filters: [{ name: "SQLite backup", extensions: ["sqlite"] }] }],
    ]);
  });
});
