// @vitest-environment jsdom
import { act, render, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { buildMonth, emptyDataset, makeSavedMonth } from "../engine";
import type { Dataset, Rotation } from "../engine/types";
import { useSchedule } from "./context";
import { COPY_UNSAVED_TEXT, EDIT_REFUSED_TEXT, LEAVING_TEXT } from "./ScheduleProvider";
import type { LeaveOutcome, LeaveReason } from "./usePageLeave";
import { SIGNAL_TRY_MS } from "./usePageLeave";
import { SAVE_RETRY_MS } from "./unsavedTracker";
import { FakeStorage } from "./testing/fakeStorage";
import { renderProvider } from "./testing/renderProvider";

const LEGACY = "2-2-3 Pitman (3 on/4 off, 4 on/3 off)";

function rotation(id: number, name: string): Rotation {
  return { id, name, cycleLengthDays: 14, pattern: "11001110011000", anchorDate: "2026-01-01" };
}

function dataset(edit: (d: Dataset) => void = () => undefined): Dataset {
  const d = emptyDataset();
  d.settings.wizardDone = true;
  d.shifts.push({ id: 1, code: "A", label: null, startTime: null, endTime: null, printOrder: 1, active: true });
  edit(d);
  return d;
}

async function started(storage: FakeStorage) {
  const handle = renderProvider(storage);
  await waitFor(() => expect(handle.state().ready).toBe(true));
  return handle;
}

beforeEach(() => {
  window.history.replaceState(null, "", "/");
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("start", () => {
  it("loads, lists backups and becomes ready in the running phase", async () => {
    const storage = new FakeStorage(dataset((d) => (d.settings.subtitle = "Ward 3")));
    storage.backups = [{ name: "dovanta-backup.sqlite", path: "/b/dovanta-backup.sqlite", modifiedAt: "2026-03-05 14:03" }];
    const { state } = await started(storage);
    expect(storage.opsCalled()).toEqual(["init", "load", "listBackups"]);
    expect(state()).toMatchObject({
      error: null,
      corrupt: false,
      dataDir: "/home/planner/Documents/Dovanta",
      closeBackup: storage.backups[0],
      mode: "desktop",
    });
    expect(state().data.settings.subtitle).toBe("Ward 3");
    expect(state().live?.month).toBe(state().month);
  });

  it("stops at the damaged phase without loading", async () => {
    const storage = new FakeStorage(dataset());
    const backup = { name: "dovanta-backup.sqlite", path: "/b/dovanta-backup.sqlite", modifiedAt: null };
    storage.initResult = { dataDir: "/d", corrupt: true, closeBackup: backup, error: "The schedule file failed its integrity check." };
    const { state } = await started(storage);
    expect(storage.opsCalled()).toEqual(["init"]);
    expect(state()).toMatchObject({ corrupt: true, error: "The schedule file failed its integrity check.", closeBackup: backup });
    expect(state().live).toBeNull();
  });

  it.each([
    ["init", "database is locked", "Could not open the schedule."],
    ["load", "Database lock was poisoned.", "Could not open the schedule."],
    ["listBackups", "no such folder", "Could not open the schedule."],
    ["load", new Error("The saved browser preview is unreadable."), "The saved browser preview is unreadable."],
  ])("a refused %s fails the start with its text", async (op, reason, shown) => {
    const storage = new FakeStorage(dataset());
    storage.failNext(op, reason);
    const { state } = await started(storage);
    expect(state().error).toBe(shown);
    expect(state().corrupt).toBe(false);
  });

  it("renames a legacy rotation and saves that once, directly, before ready", async () => {
    const storage = new FakeStorage(
      dataset((d) => d.rotations.push(rotation(4, LEGACY), rotation(5, "3 on / 4 off, 4 on / 3 off"), rotation(6, "Nights 4 ON/3 OFF"))),
    );
    storage.months = { "2026-02": { month: "2026-02", builtAt: "x", frozen: true, built: { month: "2026-02", days: [], flags: [], gaps: [], entries: [] } } };
    const release = storage.holdNext("saveDataset");
    const { state } = renderProvider(storage);
    await waitFor(() => expect(storage.callsOf("saveDataset")).toHaveLength(1));
    expect(state().ready).toBe(false);
    release();
    await waitFor(() => expect(state().ready).toBe(true));
    expect(storage.opsCalled()).toEqual(["init", "load", "saveDataset", "listBackups"]);
    const [saved, options] = storage.callsOf("saveDataset")[0] as [Dataset, object];
    expect(options).toEqual({ skipBackup: true, clearMonths: false });
    expect(saved.rotations.map((r) => r.name)).toEqual(["2-2-3 (Pitman)", "3 on / 4 off, 4 on / 3 off", "Nights 4 ON/3 OFF"]);
    expect(saved.rotations[0]).toEqual({ ...rotation(4, LEGACY), name: "2-2-3 (Pitman)" });
    expect(state().data.rotations[0].name).toBe("2-2-3 (Pitman)");
    expect(Object.keys(state().months)).toEqual(["2026-02"]);
  });

  it("sends no save when no name is legacy", async () => {
    const storage = new FakeStorage(dataset((d) => d.rotations.push(rotation(1, "2-2-3 (Pitman)"))));
    await started(storage);
    expect(storage.callsOf("saveDataset")).toEqual([]);
  });

  it("fails the start when the rename's save is refused", async () => {
    const storage = new FakeStorage(dataset((d) => d.rotations.push(rotation(1, LEGACY))));
    storage.failNext("saveDataset", "disk I/O error");
    const { state } = await started(storage);
    expect(state().error).toBe("Could not open the schedule.");
  });

  it("takes the view and month from the address", async () => {
    window.history.replaceState(null, "", "/#/print/2024-03");
    const { state } = await started(new FakeStorage(dataset()));
    expect(state().view).toBe("print");
    expect(state().month).toBe("2024-03");
  });
});

describe("save queue", () => {
  it("saves two updates in order, the second holding both changes", async () => {
    const storage = new FakeStorage(dataset());
    const { state } = await started(storage);
    let first!: Promise<void>;
    let second!: Promise<void>;
    act(() => {
      first = state().update((d) => (d.settings.subtitle = "one"));
      second = state().update((d) => (d.settings.openLabel = "two"));
    });
    expect(state().data.settings.subtitle).toBe("one");
    expect(state().data.settings.openLabel).toBe("two");
    await act(() => Promise.all([first, second]));
    const saves = storage.callsOf("saveDataset") as [Dataset, object][];
    expect(saves.map(([d]) => [d.settings.subtitle, d.settings.openLabel])).toEqual([
      ["one", emptyDataset().settings.openLabel],
      ["one", "two"],
    ]);
    expect(saves[0][1]).toEqual({ skipBackup: true });
  });

  it("sends each edit's save once the frame showing the edit is out, one per edit, in order", async () => {
    const storage = new FakeStorage(dataset());
    const { state } = await started(storage);
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((frame) => frames.push(frame));
    vi.spyOn(document, "visibilityState", "get").mockReturnValue("visible");
    let first!: Promise<void>;
    let second!: Promise<void>;
    act(() => {
      first = state().update((d) => (d.settings.subtitle = "one"));
      second = state().update((d) => (d.settings.subtitle = "two"));
    });
    await act(() => new Promise((next) => setTimeout(next, 0)));
    expect(state().data.settings.subtitle).toBe("two");
    expect(storage.callsOf("saveDataset")).toEqual([]);
    await act(async () => {
      for (const frame of frames.splice(0)) frame(performance.now());
      await Promise.all([first, second]);
    });
    const saves = storage.callsOf("saveDataset") as [Dataset, object][];
    expect(saves.map(([d]) => d.settings.subtitle)).toEqual(["one", "two"]);
  });

  it("keeps a change whose save failed on screen and still saves the next one", async () => {
    const storage = new FakeStorage(dataset());
    storage.failNext("saveDataset", "disk full");
    const { state } = await started(storage);
    let failed!: Promise<void>;
    act(() => {
      failed = state().update((d) => (d.settings.subtitle = "lost"));
    });
    await act(() => expect(failed).rejects.toBe("disk full"));
    expect(state().data.settings.subtitle).toBe("lost");
    expect(state().saveFailed).toBe(true);
    await act(() => state().update((d) => (d.settings.openLabel = "next")));
    expect(storage.data.settings).toMatchObject({ subtitle: "lost", openLabel: "next" });
    expect(state().saveFailed).toBe(false);
  });

  it("stops an update whose mutator throws before anything changes", async () => {
    const storage = new FakeStorage(dataset());
    const { state } = await started(storage);
    const before = state().data;
    await expect(
      state().update((d) => {
        d.settings.subtitle = "half";
        throw new Error("bad edit");
      }),
    ).rejects.toThrow("bad edit");
    expect(state().data).toBe(before);
    expect(storage.callsOf("saveDataset")).toEqual([]);
  });

  it("rebuilds and stores a saved month after the dataset save when asked", async () => {
    const storage = new FakeStorage(dataset());
    const { state } = await started(storage);
    await act(() => state().update((d) => (d.settings.subtitle = "x"), { rebuildMonth: "2026-02" }));
    expect(storage.opsCalled().slice(-2)).toEqual(["saveDataset", "saveMonth"]);
    expect(state().months["2026-02"]).toMatchObject({ month: "2026-02", frozen: true });
    expect(state().months["2026-02"].built.month).toBe("2026-02");
  });

  it("does not send the month when the dataset save failed, and shows its build kept for the retry", async () => {
    const storage = new FakeStorage(dataset());
    storage.failNext("saveDataset", "refused");
    const { state } = await started(storage);
    await act(() => expect(state().update(() => undefined, { rebuildMonth: "2026-02" })).rejects.toBe("refused"));
    expect(storage.callsOf("saveMonth")).toEqual([]);
    expect(Object.keys(state().months)).toEqual(["2026-02"]);
    expect(state().saveFailed).toBe(true);
  });

  it("builds the month shown at the call, even after switching months", async () => {
    const storage = new FakeStorage(dataset());
    const release = storage.holdNext("saveDataset");
    const { state } = await started(storage);
    act(() => state().setMonth("2026-05"));
    let build!: Promise<void>;
    act(() => {
      void state().update((d) => (d.settings.subtitle = "held"));
      build = state().buildMonthNow();
      state().setMonth("2026-06");
    });
    release();
    await act(() => build);
    const [saved] = storage.callsOf("saveMonth")[0] as [{ month: string; builtAt: string; frozen: boolean }];
    expect(saved.month).toBe("2026-05");
    expect(saved.frozen).toBe(true);
    expect(saved.builtAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(Object.keys(state().months)).toEqual(["2026-05"]);
  });

  it("shows a replacement only after its save, and keeps the old dataset and months when it fails", async () => {
    const storage = new FakeStorage(dataset((d) => (d.settings.subtitle = "old")));
    storage.months = { "2026-02": { month: "2026-02", builtAt: "x", frozen: true, built: { month: "2026-02", days: [], flags: [], gaps: [], entries: [] } } };
    storage.failNext("saveDataset", "refused");
    const { state } = await started(storage);
    const replacement = dataset((d) => (d.settings.subtitle = "new"));
    await act(() => expect(state().replaceAll(replacement)).rejects.toBe("refused"));
    expect(state().data.settings.subtitle).toBe("old");
    expect(Object.keys(state().months)).toEqual(["2026-02"]);
    expect(storage.callsOf("saveDataset")[0][1]).toEqual({ clearMonths: true, skipBackup: true });

    await act(() => state().replaceAll(replacement));
    expect(state().data.settings.subtitle).toBe("new");
    expect(state().months).toEqual({});
  });
});

describe("backup actions", () => {
  it("backupNow without a folder resolves with null and calls nothing", async () => {
    const storage = new FakeStorage(dataset());
    const { state } = await started(storage);
    const before = storage.calls.length;
    expect(await state().backupNow()).toBeNull();
    expect(storage.calls.length).toBe(before);
  });

  it("backupNow copies after the queued saves, reloads and gives the path", async () => {
    const storage = new FakeStorage(dataset((d) => (d.settings.backupFolder = "/media/usb")));
    const { state } = await started(storage);
    const release = storage.holdNext("saveDataset");
    let path!: Promise<string | null>;
    act(() => {
      void state().update((d) => (d.settings.subtitle = "latest"));
      path = state().backupNow();
    });
    await new Promise((r) => setTimeout(r, 0));
    expect(storage.callsOf("backupToFolder")).toEqual([]);
    release();
    await act(async () => expect(await path).toBe("/media/usb/dovanta-copy.sqlite"));
    expect(storage.opsCalled().slice(-4)).toEqual(["saveDataset", "backupToFolder", "load", "listBackups"]);
  });

  it("chooseBackupFolder stores a chosen folder and does nothing when cancelled", async () => {
    const storage = new FakeStorage(dataset());
    const { state } = await started(storage);
    await act(() => state().chooseBackupFolder());
    expect(storage.callsOf("saveDataset")).toEqual([]);
    storage.pickedDirectory = "/media/usb";
    await act(() => state().chooseBackupFolder());
    expect(state().data.settings.backupFolder).toBe("/media/usb");
    expect(storage.data.settings.backupFolder).toBe("/media/usb");
  });

  it("restore tells a cancelled picker from a restore, and ends the damaged phase", async () => {
    const storage = new FakeStorage(dataset((d) => (d.settings.subtitle = "restored")));
    storage.initResult = { dataDir: "/d", corrupt: true, closeBackup: null, error: "damaged" };
    const { state } = await started(storage);
    expect(await state().restore()).toBe(false);
    expect(state().corrupt).toBe(true);
    storage.pickedFile = "/media/usb/dovanta-2026.sqlite";
    await act(async () => expect(await state().restore()).toBe(true));
    expect(storage.callsOf("restore")).toEqual([["/media/usb/dovanta-2026.sqlite"]]);
    expect(state()).toMatchObject({ corrupt: false, error: null, ready: true });
    expect(state().data.settings.subtitle).toBe("restored");
  });

  it("a failed restore leaves the damaged phase as it was", async () => {
    const storage = new FakeStorage(dataset());
    storage.initResult = { dataDir: "/d", corrupt: true, closeBackup: null, error: "damaged" };
    storage.failNext("restore", "That backup could not be read.");
    const { state } = await started(storage);
    await act(() => expect(state().restoreNamed("/d/backup/x.sqlite")).rejects.toBe("That backup could not be read."));
    expect(state()).toMatchObject({ corrupt: true, error: "damaged" });
    expect(storage.callsOf("load")).toEqual([]);
  });

  it("restoreNamed waits for queued saves so none lands after the restore", async () => {
    const storage = new FakeStorage(dataset());
    const { state } = await started(storage);
    const release = storage.holdNext("saveDataset");
    let restored!: Promise<void>;
    act(() => {
      void state().update((d) => (d.settings.subtitle = "edit"));
      restored = state().restoreNamed("/d/backup/dovanta-backup.sqlite");
    });
    await new Promise((r) => setTimeout(r, 0));
    expect(storage.callsOf("restore")).toEqual([]);
    release();
    await act(() => restored);
    expect(storage.opsCalled().slice(-4)).toEqual(["saveDataset", "restore", "load", "listBackups"]);
  });

  it("refreshBackups reads the close backup again", async () => {
    const storage = new FakeStorage(dataset());
    const { state } = await started(storage);
    storage.backups = [{ name: "b", path: "/b", modifiedAt: null }];
    await act(() => state().refreshBackups());
    expect(state().closeBackup).toEqual(storage.backups[0]);
  });
});

describe("edits against a restore or an off-PC copy", () => {
  /** Every edit the screens can make, each giving how it ended: "saved" or its rejection's message. */
  async function tryEveryEdit(state: () => ReturnType<typeof useSchedule>) {
    let outcomes!: Promise<string[]>;
    act(() => {
      outcomes = Promise.all(
        [
          state().update((d) => (d.settings.subtitle = "typed during it")),
          state().update((d) => (d.settings.subtitle = "and rebuilt"), { rebuildMonth: "2026-02" }),
          state().buildMonthNow(),
          state().replaceAll(dataset((d) => (d.settings.subtitle = "replaced during it"))),
        ].map((p) => p.then(() => "saved", (e: unknown) => (e instanceof Error ? e.message : String(e)))),
      );
    });
    return act(() => outcomes);
  }

  it.each([
    ["a restore of a named file", "restore", (s: ReturnType<typeof useSchedule>) => s.restoreNamed("/d/backup/dovanta-backup.sqlite")],
    ["a restore from the picker", "restore", (s: ReturnType<typeof useSchedule>) => s.restore()],
    ["an off-PC copy", "backup", (s: ReturnType<typeof useSchedule>) => s.backupNow()],
  ] as const)("%s takes no edit from its start until the data read back is shown, and says so", async (_, kind, run) => {
    const storage = new FakeStorage(dataset((d) => (d.settings.backupFolder = "/media/usb")));
    storage.pickedFile = "/media/usb/dovanta-2026.sqlite";
    const { state } = await started(storage);
    // What the file holds once the command has run: the host's own data, which no edit built before may overwrite.
    storage.data = dataset((d) => {
      d.settings.subtitle = "written by the host";
      d.settings.backupFolder = "/media/usb";
      d.settings.lastOffpcBackupAt = "2026-03-05T14:03:07+01:00";
    });
    const holdLoad = storage.holdNext("load");
    let done!: Promise<unknown>;
    act(() => {
      done = run(state());
    });
    await waitFor(() => expect(state().operation).toBe(kind));
    // At the command's reply, and while the data is being read back: every kind of edit is refused.
    await waitFor(() => expect(storage.callsOf("load")).toHaveLength(2));
    expect(await tryEveryEdit(state)).toEqual(Array(4).fill(EDIT_REFUSED_TEXT));
    expect(state().editRefused).toBe(true);
    expect(state().operation).toBe(kind);
    holdLoad();
    await act(() => done);
    expect(state().operation).toBeNull();
    expect(state().data.settings.subtitle).toBe("written by the host");
    expect(storage.callsOf("saveDataset")).toEqual([]);
    expect(storage.callsOf("saveMonth")).toEqual([]);
    // Once the data is shown, edits are taken again, built on what was read back.
    await act(() => state().update((d) => (d.settings.openLabel = "after")));
    expect(state().editRefused).toBe(false);
    expect(storage.data.settings).toMatchObject({ subtitle: "written by the host", lastOffpcBackupAt: "2026-03-05T14:03:07+01:00", openLabel: "after" });
  });

  it("takes edits while the restore's file picker is open, and saves them before the restore", async () => {
    const storage = new FakeStorage(dataset());
    storage.pickedFile = "/media/usb/dovanta-2026.sqlite";
    const { state } = await started(storage);
    const picked = storage.holdNext("pickBackupFile");
    let restored!: Promise<boolean>;
    act(() => {
      restored = state().restore();
    });
    await act(() => state().update((d) => (d.settings.subtitle = "while choosing")));
    expect(state().operation).toBeNull();
    picked();
    await act(async () => expect(await restored).toBe(true));
    expect(storage.opsCalled().slice(-5)).toEqual(["pickBackupFile", "saveDataset", "restore", "load", "listBackups"]);
  });

  it("takes edits again after a failed restore, on the data still shown", async () => {
    const storage = new FakeStorage(dataset((d) => (d.settings.subtitle = "kept")));
    storage.failNext("restore", "That file is not a Dovanta database.");
    const { state } = await started(storage);
    await act(() => expect(state().restoreNamed("/d/notes.txt")).rejects.toBe("That file is not a Dovanta database."));
    expect(state().operation).toBeNull();
    await act(() => state().update((d) => (d.settings.openLabel = "next")));
    expect(storage.data.settings).toMatchObject({ subtitle: "kept", openLabel: "next" });
  });

  it("refuses a queued save that was built before newer data was read back", async () => {
    const storage = new FakeStorage(dataset());
    const { state } = await started(storage);
    const release = storage.holdNext("saveDataset");
    let waiting!: Promise<void>;
    act(() => {
      void state().update((d) => (d.settings.subtitle = "running"));
      waiting = state().update((d) => (d.settings.subtitle = "built before the reload"));
    });
    await waitFor(() => expect(storage.callsOf("saveDataset")).toHaveLength(1));
    storage.data = dataset((d) => (d.settings.subtitle = "read back"));
    const reloaded = state().reload();
    release();
    await act(() => reloaded);
    await act(() => expect(waiting).rejects.toThrow(EDIT_REFUSED_TEXT));
    expect(storage.callsOf("saveDataset")).toHaveLength(1);
    expect(state().editRefused).toBe(true);
  });
});

describe("leaving the page", () => {
  it("asks for the close backup on beforeunload without waiting, and stops after unmount", async () => {
    const storage = new FakeStorage(dataset());
    storage.failNext("backup", "unknown command backup");
    const { unmount } = await started(storage);
    window.dispatchEvent(new Event("beforeunload"));
    expect(storage.callsOf("backup")).toEqual([["close"]]);
    unmount();
    window.dispatchEvent(new Event("beforeunload"));
    expect(storage.callsOf("backup")).toHaveLength(1);
  });

  it("__dovantaSettle resolves only once every queued save has settled", async () => {
    const storage = new FakeStorage(dataset());
    const { state, unmount } = await started(storage);
    const release = storage.holdNext("saveDataset");
    act(() => {
      void state().update((d) => (d.settings.subtitle = "a"));
      void state().update((d) => (d.settings.subtitle = "b"));
    });
    const settle = (window as { __dovantaSettle?: () => Promise<void> }).__dovantaSettle;
    expect(settle).toBeTypeOf("function");
    let settled = false;
    const waiting = settle!().then(() => (settled = true));
    await new Promise((r) => setTimeout(r, 0));
    expect(settled).toBe(false);
    release();
    await act(() => waiting);
    expect(storage.data.settings.subtitle).toBe("b");
    unmount();
    expect((window as { __dovantaSettle?: unknown }).__dovantaSettle).toBeUndefined();
  });
});

describe("closing while saves wait", () => {
  it("says it is still saving once the window has waited more than a moment, until the last save has settled", async () => {
    const storage = new FakeStorage(dataset());
    const { state } = await started(storage);
    const settle = () => (window as { __dovantaSettle?: () => Promise<void> }).__dovantaSettle!();
    // Saves that settle at once show nothing.
    await act(() => settle());
    expect(state().settling).toBe(false);

    const release = storage.holdNext("saveDataset");
    act(() => void state().update((d) => (d.settings.subtitle = "slow disk")));
    let settled = false;
    const waiting = settle().then(() => (settled = true));
    expect(state().settling).toBe(false);
    await waitFor(() => expect(state().settling).toBe(true));
    expect(settled).toBe(false);
    release();
    await act(() => waiting);
    expect(state().settling).toBe(false);
    expect(storage.data.settings.subtitle).toBe("slow disk");
  });
});

describe("the newest data after a failed save", () => {
  type LeaveHost = { __dovantaSettle?: (reason?: LeaveReason) => Promise<LeaveOutcome | undefined>; __dovantaResume?: () => void };
  const host = () => window as LeaveHost;

  /** Lets fake time pass until `promise` has settled, then gives its outcome. */
  async function inFakeTime<T>(promise: Promise<T>): Promise<T> {
    let done = false;
    promise.then(
      () => (done = true),
      () => (done = true),
    );
    while (!done) await act(() => vi.advanceTimersByTimeAsync(50));
    return promise;
  }

  /**
   * A started provider whose edit "unsaved" failed to save with `cause` (the retry after the pause
   * not yet due). With `fakeTime` the clock is fake from just before that edit.
   */
  async function failedEdit({ cause = "database is locked" as unknown, stored = dataset(), fakeTime = false } = {}) {
    const storage = new FakeStorage(stored);
    const handle = await started(storage);
    if (fakeTime) vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
    storage.failNext("saveDataset", cause);
    const edit = handle.state().update((d) => (d.settings.subtitle = "unsaved")).catch(() => undefined);
    await (fakeTime ? inFakeTime(edit) : act(() => edit));
    expect(handle.state().saveFailed).toBe(true);
    return { storage, ...handle };
  }

  it("is saved again by itself after a short pause, without a new edit", async () => {
    const { storage, state } = await failedEdit({ fakeTime: true });
    expect(storage.callsOf("saveDataset")).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(SAVE_RETRY_MS - 100));
    expect(storage.callsOf("saveDataset")).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(100));
    await inFakeTime(host().__dovantaSettle!());
    expect(storage.callsOf("saveDataset")).toHaveLength(2);
    expect(storage.data.settings.subtitle).toBe("unsaved");
    expect(state().saveFailed).toBe(false);
  });

  it.each([
    ["a close", "close"],
    ["a reload", "reload"],
    ["a termination signal", "signal"],
  ] as const)("is saved before %s once the cause has gone, and the page says so", async (_what, reason) => {
    const { storage, state } = await failedEdit();
    let outcome!: LeaveOutcome | undefined;
    await act(async () => {
      outcome = await host().__dovantaSettle!(reason);
    });
    expect(outcome).toEqual({ saved: true });
    expect(storage.data.settings.subtitle).toBe("unsaved");
    expect(state().saveFailed).toBe(false);
  });

  it("a close that still cannot save reports why and what, keeps the frame from edits until it is called off", async () => {
    vi.setSystemTime(new Date(2026, 2, 5, 14, 3, 5));
    const { storage, state } = await failedEdit();
    storage.failNext("saveDataset", "database is locked");
    let settled!: Promise<LeaveOutcome | undefined>;
    act(() => {
      settled = host().__dovantaSettle!("close");
    });
    expect(state().leaving).toBe(true);
    let outcome!: LeaveOutcome | undefined;
    await act(async () => {
      outcome = await settled;
    });
    expect(outcome).toEqual({ saved: false, cause: "database is locked", unsaved: "changes to settings made since 14:03:05" });
    expect(storage.callsOf("saveDataset")).toHaveLength(2);
    // Until the planner answers, an edit is neither shown nor half kept.
    await act(() => expect(state().update((d) => (d.settings.subtitle = "after the close"))).rejects.toThrow(LEAVING_TEXT));
    expect(state().data.settings.subtitle).toBe("unsaved");
    expect(state().leaving).toBe(true);
    // Kept open: edits are taken again, and the next one saves everything.
    act(() => host().__dovantaResume!());
    expect(state().leaving).toBe(false);
    await act(() => state().update((d) => (d.settings.openLabel = "next")));
    expect(storage.data.settings).toMatchObject({ subtitle: "unsaved", openLabel: "next" });
    expect(state().saveFailed).toBe(false);
  });

  it("a reload that still cannot save is held: the frame takes edits again and says so until the data is saved", async () => {
    const { storage, state } = await failedEdit();
    storage.failNext("saveDataset", "database is locked");
    let outcome!: LeaveOutcome | undefined;
    await act(async () => {
      outcome = await host().__dovantaSettle!("reload");
    });
    expect(outcome).toMatchObject({ saved: false, cause: "database is locked" });
    expect(state().leaving).toBe(false);
    expect(state().reloadHeld).toBe(true);
    await act(() => state().update((d) => (d.settings.openLabel = "next")));
    expect(state().reloadHeld).toBe(false);
    expect(storage.data.settings).toMatchObject({ subtitle: "unsaved", openLabel: "next" });
  });

  it("a signal tries again for a while: a cause that goes meanwhile still lets the data in; one that stays is reported in the end", async () => {
    const { storage, state } = await failedEdit({ fakeTime: true });
    for (let i = 0; i < 3; i++) storage.failNext("saveDataset", "database or disk is full");
    let outcome: LeaveOutcome | undefined | null = null;
    void host().__dovantaSettle!("signal").then((o) => (outcome = o));
    await act(() => vi.advanceTimersByTimeAsync(SIGNAL_TRY_MS / 2));
    expect(outcome).toEqual({ saved: true });
    expect(storage.callsOf("saveDataset")).toHaveLength(5);

    act(() => host().__dovantaResume!());
    const full = new Error("The browser's storage is full.");
    for (let i = 0; i < 100; i++) storage.failNext("saveDataset", full);
    await inFakeTime(state().update((d) => (d.settings.subtitle = "never saved")).catch(() => undefined));
    outcome = null;
    void host().__dovantaSettle!("signal").then((o) => (outcome = o));
    await act(() => vi.advanceTimersByTimeAsync(SIGNAL_TRY_MS - 1000));
    expect(outcome).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(outcome).toMatchObject({ saved: false, cause: "The browser's storage is full." });
    expect(storage.callsOf("saveDataset").length).toBeGreaterThan(8);
  });

  it("waiting for the saves alone (no reason) leaves the frame as it is", async () => {
    const { state } = await failedEdit();
    let outcome: unknown = null;
    await act(async () => {
      outcome = await host().__dovantaSettle!();
    });
    expect(outcome).toBeUndefined();
    expect(state().leaving).toBe(false);
    expect(state().saveFailed).toBe(true);
  });

  describe("a day change on a saved month", () => {
    const MONTH = "2026-03";
    /** One person, one shift that nobody works, and March saved with its slots open. */
    function savedMonthStorage() {
      const stored = dataset((d) => d.people.push({ id: 7, badge: "P7", name: "Ann", employment: "full", active: true, notes: null }));
      const storage = new FakeStorage(stored);
      storage.months = { [MONTH]: makeSavedMonth(MONTH, buildMonth(stored, MONTH), new Date("2026-02-20T10:00:00.000Z")) };
      return storage;
    }
    const fillDayOne = (d: Dataset) => {
      d.overrides.push({ id: 1, date: `${MONTH}-01`, shiftId: 1, personId: 7, kind: "fill", note: null });
    };
    const dayOne = (state: () => ReturnType<typeof useSchedule>) => state().shown!.days[0].slots[0];

    /** Started on March with fake time; the day change's save fails where `fails` says. */
    async function failedDayChange(fails: "saveDataset" | "saveMonth") {
      const storage = savedMonthStorage();
      window.history.replaceState(null, "", `/#/print/${MONTH}`);
      const handle = await started(storage);
      act(() => handle.state().setView("month"));
      vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
      storage.failNext(fails, "database is locked");
      const change = handle.state().update(fillDayOne, { rebuildMonth: MONTH });
      await expect(inFakeTime(change)).rejects.toBe("database is locked");
      return { storage, ...handle };
    }

    it.each([
      ["saveDataset", ["saveDataset", "saveMonth"]],
      ["saveMonth", ["saveMonth"]],
    ] as const)(
      "whose %s failed shows the change in the saved month, and the retry puts that month in the file",
      async (fails, retried) => {
        const { storage, state } = await failedDayChange(fails);
        // On screen: the saved month the change made, not the old one marked as changed.
        expect(dayOne(state)).toMatchObject({ personId: 7, status: "filled" });
        expect(state().dirty).toBe(false);
        expect(state().saveFailed).toBe(true);
        expect(storage.months[MONTH].built.days[0].slots[0].personId).toBeNull();

        const before = storage.calls.length;
        await act(() => vi.advanceTimersByTimeAsync(SAVE_RETRY_MS));
        await inFakeTime(host().__dovantaSettle!());
        expect(storage.opsCalled().slice(before)).toEqual(retried);
        expect(storage.months[MONTH]).toEqual(state().months[MONTH]);
        expect(storage.data.overrides).toHaveLength(1);
        expect(state().saveFailed).toBe(false);
        // Nothing is left to try.
        const calls = storage.calls.length;
        await act(() => vi.advanceTimersByTimeAsync(5 * SAVE_RETRY_MS));
        expect(storage.calls.length).toBe(calls);
      },
    );

    it.each([
      ["a close", "close", { saved: true }],
      ["a close that still cannot save it", "close", { saved: false, cause: "database is locked", unsaved: "changes to the saved month 2026-03 made since 14:03:05" }],
      ["a termination signal", "signal", { saved: true }],
    ] as const)("whose month save failed is saved before %s, or named in what is not saved", async (_what, reason, outcome) => {
      vi.setSystemTime(new Date(2026, 2, 5, 14, 3, 5));
      const { storage } = await failedDayChange("saveMonth");
      if (!outcome.saved) storage.failNext("saveMonth", "database is locked");
      expect(await inFakeTime(host().__dovantaSettle!(reason))).toEqual(outcome);
      expect(storage.months[MONTH].built.days[0].slots[0].personId).toBe(outcome.saved ? 7 : null);
      act(() => host().__dovantaResume!());
    });

    it.each([
      ["a later change of the month that is saved", (s: ReturnType<typeof useSchedule>) => s.update((d) => (d.overrides[0].note = "late"), { rebuildMonth: MONTH })],
      ["a rebuild of the month", (s: ReturnType<typeof useSchedule>) => s.buildMonthNow()],
      ["a replacement that clears the saved months", (s: ReturnType<typeof useSchedule>) => s.replaceAll(dataset())],
    ])("whose save failed is settled by %s: no older build is saved after it", async (_what, act2) => {
      const { storage, state } = await failedDayChange("saveMonth");
      await inFakeTime(act2(state()));
      expect(state().saveFailed).toBe(false);
      const monthSaves = storage.callsOf("saveMonth").length;
      await act(() => vi.advanceTimersByTimeAsync(5 * SAVE_RETRY_MS));
      expect(storage.callsOf("saveMonth")).toHaveLength(monthSaves);
      expect(storage.months[MONTH]).toEqual(state().months[MONTH]);
    });

    it("a build asked for that fails says so and leaves the month as it was, kept nowhere", async () => {
      const storage = savedMonthStorage();
      const { state } = await started(storage);
      act(() => state().setMonth("2026-04"));
      storage.failNext("saveMonth", "database is locked");
      await act(() => expect(state().buildMonthNow()).rejects.toBe("database is locked"));
      expect(state().months["2026-04"]).toBeUndefined();
      expect(state().saveFailed).toBe(false);
      expect(await host().__dovantaSettle!("close")).toEqual({ saved: true });
      expect(storage.callsOf("saveMonth")).toHaveLength(1);
    });
  });

  it("an off-PC copy first tries the newest data, and is not made while it cannot be saved", async () => {
    const { storage, state } = await failedEdit({ stored: dataset((d) => (d.settings.backupFolder = "/media/usb")) });
    storage.failNext("saveDataset", "database is locked");
    await act(() => expect(state().backupNow()).rejects.toThrow(COPY_UNSAVED_TEXT));
    expect(storage.callsOf("backupToFolder")).toEqual([]);
    expect(state().data.settings.subtitle).toBe("unsaved");
    expect(state().saveFailed).toBe(true);
    await act(async () => expect(await state().backupNow()).toBe("/media/usb/dovanta-copy.sqlite"));
    expect(storage.data.settings.subtitle).toBe("unsaved");
    expect(state().data.settings.subtitle).toBe("unsaved");
  });
});

describe("derived values", () => {
  it("shows the saved build when there is one and marks it dirty when the live build differs", async () => {
    const storage = new FakeStorage(dataset());
    const { state } = await started(storage);
    act(() => state().setMonth("2026-03"));
    expect(state().shown).toBe(state().live);
    expect(state().dirty).toBe(false);
    await act(() => state().buildMonthNow());
    expect(state().shown).toBe(state().months["2026-03"].built);
    expect(state().dirty).toBe(false);
    await act(() =>
      state().update((d) => {
        d.events.push({ id: 1, title: "Fair", bold: true, startDate: "2026-03-10", endDate: null, recurrence: "none", interval: null, ruleDetail: null });
      }),
    );
    expect(state().dirty).toBe(true);
  });

  it("an edit shares what it leaves alone: untouched lists, and the live build's unchanged days", async () => {
    const storage = new FakeStorage(dataset());
    const { state } = await started(storage);
    act(() => state().setMonth("2026-03"));
    const before = { data: state().data, live: state().live! };
    await act(() =>
      state().update((d) => {
        d.events.push({ id: 1, title: "Fair", bold: true, startDate: "2026-03-10", endDate: null, recurrence: "none", interval: null, ruleDetail: null });
      }),
    );
    const { data, live } = state();
    expect(data.events).not.toBe(before.data.events);
    expect(data.shifts).toBe(before.data.shifts);
    expect(data.settings).toBe(before.data.settings);
    expect(live).not.toBe(before.live);
    const changed = live!.days.filter((day, i) => day !== before.live.days[i]).map((day) => day.date);
    expect(changed).toEqual(["2026-03-10"]);
    expect(live!.days[9].lines.map((line) => line.text)).toContain("Fair");
  });

  it("builds an edit made on an editing screen once its frame is painted, and one on the month screen at once", async () => {
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((frame) => frames.push(frame));
    vi.spyOn(document, "visibilityState", "get").mockReturnValue("visible");
    const fair = (id: number, day: string) => (d: Dataset) => {
      d.events.push({ id, title: `Fair ${id}`, bold: true, startDate: `2026-03-${day}`, endDate: null, recurrence: "none", interval: null, ruleDetail: null });
    };
    const linesOf = (day: number) => state().live!.days[day - 1].lines.map((line) => line.text);
    const { state } = await started(new FakeStorage(dataset()));
    act(() => state().setMonth("2026-03"));
    act(() => state().setView("people"));
    const before = state().live;
    await act(() => state().update(fair(1, "10")));
    expect(state().data.events).toHaveLength(1);
    expect(state().live).toBe(before);
    await act(async () => {
      for (const frame of frames.splice(0)) frame(performance.now());
      await new Promise((next) => setTimeout(next, 0));
    });
    expect(linesOf(10)).toContain("Fair 1");

    act(() => state().setView("month"));
    await act(() => state().update(fair(2, "12")));
    expect(linesOf(12)).toContain("Fair 2");
  });

  it("useSchedule outside the provider throws", () => {
    function Lonely() {
      useSchedule();
      return null;
    }
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => render(<Lonely />)).toThrow("useSchedule outside provider");
  });
});
