import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { emptyDataset } from "../engine";
import type { Dataset } from "../engine/types";
import { createSaveQueue } from "./saveQueue";
import { FakeStorage } from "./testing/fakeStorage";
import { describeUnsaved, SAVE_RETRY_MS, UnsavedTracker } from "./unsavedTracker";

function edited(from: Dataset, edit: (d: Dataset) => void): Dataset {
  const copy = structuredClone(from);
  edit(copy);
  return copy;
}

/** A tracker over a fake storage and a real queue; `show` makes a dataset the newest one. */
function setUp() {
  const storage = new FakeStorage(emptyDataset());
  const queue = createSaveQueue();
  let latest = emptyDataset();
  let mayRetry = true;
  const failed: boolean[] = [];
  const tracker = new UnsavedTracker(
    { storage, queue, latest: () => latest, mayRetry: () => mayRetry, failedChanged: (f) => failed.push(f) },
    latest,
  );
  const show = (edit: (d: Dataset) => void) => {
    const next = edited(latest, edit);
    tracker.edited(latest);
    latest = next;
    return next;
  };
  return { storage, queue, tracker, failed, show, latest: () => latest, setMayRetry: (value: boolean) => (mayRetry = value) };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("a save that failed", () => {
  it("saves the newest data again after the pause, without a new edit, and stops once it is in the file", async () => {
    const { storage, queue, tracker, failed, show, latest } = setUp();
    storage.failNext("saveDataset", "database is locked");
    const first = show((d) => (d.settings.subtitle = "a"));
    await expect(queue.enqueueWhole(() => tracker.write(first))).rejects.toBe("database is locked");
    const second = show((d) => (d.settings.subtitle = "b"));
    // An edit made after the failure whose own save is never sent (the page was busy, say) is in the newest data.
    expect(tracker.unsaved()).toBe(true);
    expect(failed).toEqual([true]);

    await vi.advanceTimersByTimeAsync(SAVE_RETRY_MS - 1);
    expect(storage.callsOf("saveDataset")).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    await queue.whenIdle();
    expect(storage.callsOf("saveDataset")).toHaveLength(2);
    expect(storage.data).toEqual(second);
    expect(latest()).toBe(second);
    expect(tracker.unsaved()).toBe(false);
    expect(failed).toEqual([true, false]);
    await vi.advanceTimersByTimeAsync(10 * SAVE_RETRY_MS);
    expect(storage.callsOf("saveDataset")).toHaveLength(2);
  });

  it("keeps trying while it fails; the pause counts from when the last queued save settled, and no try starts while none may", async () => {
    const { storage, queue, tracker, show, setMayRetry } = setUp();
    for (let i = 0; i < 3; i++) storage.failNext("saveDataset", "database or disk is full");
    const edit = show((d) => (d.settings.subtitle = "kept"));
    await queue.enqueueWhole(() => tracker.write(edit)).catch(() => undefined);

    // A save that runs long (an edit's, or a month's) holds the next try back until the pause after it.
    const release = storage.holdNext("saveMonth");
    void queue.enqueue(() => storage.saveMonth({ month: "2026-01", builtAt: "", frozen: true, built: { month: "2026-01", days: [], flags: [], gaps: [], entries: [] } }));
    await vi.advanceTimersByTimeAsync(5 * SAVE_RETRY_MS);
    expect(storage.callsOf("saveDataset")).toHaveLength(1);
    release();
    await vi.advanceTimersByTimeAsync(SAVE_RETRY_MS - 1);
    expect(storage.callsOf("saveDataset")).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(storage.callsOf("saveDataset")).toHaveLength(2);

    // While a restore runs (or the page leaves) nothing is tried; then the tries go on until one works.
    setMayRetry(false);
    await vi.advanceTimersByTimeAsync(5 * SAVE_RETRY_MS);
    expect(storage.callsOf("saveDataset")).toHaveLength(2);
    setMayRetry(true);
    await vi.advanceTimersByTimeAsync(3 * SAVE_RETRY_MS);
    expect(storage.callsOf("saveDataset")).toHaveLength(4);
    expect(tracker.unsaved()).toBe(false);
    expect(storage.data.settings.subtitle).toBe("kept");
  });

  it("reports the cause, the parts of the schedule that the file lacks, and when the first of those changes was made", async () => {
    const { storage, queue, tracker, show } = setUp();
    vi.setSystemTime(new Date(2026, 2, 5, 14, 3, 5));
    const saved = show((d) => (d.settings.subtitle = "saved"));
    vi.setSystemTime(new Date(2026, 2, 5, 14, 3, 9));
    // Made while the save before it still ran: the first change the file lacks once that save is in.
    const lost = show((d) => d.people.push({ id: 1, name: "Ann" } as Dataset["people"][number]));
    await queue.enqueueWhole(() => tracker.write(saved));
    storage.failNext("saveDataset", "database is locked");
    await queue.enqueueWhole(() => tracker.write(lost)).catch(() => undefined);
    expect(tracker.report()).toEqual({ cause: "database is locked", unsaved: "changes to people made since 14:03:09" });
    tracker.cancelRetry();
  });
});

describe("describeUnsaved", () => {
  const stored = emptyDataset();
  it.each<[string, (d: Dataset) => void, Date | null, string, string[]?]>([
    ["nothing the lists show (a record put back as it was)", (d: Dataset) => void d, null, "changes"],
    ["one part", (d: Dataset) => (d.settings.subtitle = "x"), null, "changes to settings"],
    [
      "several parts, in the schedule's order",
      (d: Dataset) => {
        d.settings.subtitle = "x";
        d.overrides.push({ id: 1 } as Dataset["overrides"][number]);
        d.people.push({ id: 1 } as Dataset["people"][number]);
      },
      new Date(2026, 0, 2, 9, 5, 7),
      "changes to people, day changes and settings made since 09:05:07",
    ],
    [
      "saved months whose builds the file lacks, after the dataset's parts",
      (d: Dataset) => (d.settings.subtitle = "x"),
      null,
      "changes to settings, the saved month 2026-02 and the saved month 2026-03",
      ["2026-02", "2026-03"],
    ],
  ])("%s", (_what, edit, since, text, months = []) => {
    expect(describeUnsaved(stored, edited(stored, edit), since, months)).toBe(text);
  });
});
