// Whether the newest dataset, and the newest build of each saved month, is in the file. A save that
// failed leaves the newest data on screen only; it is saved again, after a short pause, without
// waiting for another edit.
import type { Dataset, SavedMonth } from "../engine/types";
import { sameValue } from "./sameBuildInputs";
import type { SaveQueue } from "./saveQueue";
import type { StorageAdapter } from "./storageAdapter";

/** The pause, after the last queued save has settled, before the newest data that failed is saved again. */
export const SAVE_RETRY_MS = 3000;

/** What a page that leaves (closes, reloads, ends) has not been able to save, and why. */
export interface UnsavedReport {
  /** The last failed save's own text (the host's, or the page's error message). */
  cause: string;
  /** Which parts of the schedule hold the changes, and since when, for the log. */
  unsaved: string;
}

/** The dataset's lists and the settings, as a planner calls them. */
const PART_NAMES: [keyof Dataset, string][] = [
  ["people", "people"],
  ["shifts", "shifts"],
  ["rotations", "rotations"],
  ["assignments", "assignments"],
  ["weekdayRules", "weekday rules"],
  ["timeOffTypes", "time-off types"],
  ["timeOff", "time off"],
  ["events", "events"],
  ["eventExceptions", "event exceptions"],
  ["overrides", "day changes"],
  ["settings", "settings"],
];

const twoDigits = (n: number) => String(n).padStart(2, "0");

/** "changes to people, settings and the saved month 2026-03 made since 14:03:05" (local time). */
export function describeUnsaved(stored: Dataset, latest: Dataset, since: Date | null, months: string[] = []): string {
  const parts = [
    ...PART_NAMES.filter(([key]) => !sameValue(stored[key], latest[key])).map(([, name]) => name),
    ...months.map((month) => `the saved month ${month}`),
  ];
  const what =
    parts.length === 0 ? "changes" : `changes to ${parts.length === 1 ? parts[0] : `${parts.slice(0, -1).join(", ")} and ${parts[parts.length - 1]}`}`;
  if (since === null) return what;
  return `${what} made since ${twoDigits(since.getHours())}:${twoDigits(since.getMinutes())}:${twoDigits(since.getSeconds())}`;
}

function causeText(failure: unknown): string {
  if (typeof failure === "string" && failure !== "") return failure;
  if (failure instanceof Error && failure.message !== "") return failure.message;
  return "the reason is not known";
}

export interface TrackerHost {
  storage: StorageAdapter;
  queue: SaveQueue;
  /** The newest dataset, as shown. */
  latest(): Dataset;
  /** False while nothing may be saved on its own (a restore or copy runs, the page is leaving). */
  mayRetry(): boolean;
  /** Called when the newest data's save fails, and when data that holds it reaches the file. */
  failedChanged(failed: boolean): void;
}

/** A saved month's newest build that the file lacks, and when the first build of it that the file lacks was made. */
interface KeptMonth {
  saved: SavedMonth;
  since: Date;
}

export class UnsavedTracker {
  private stored: Dataset;
  /** When the first change that the file lacks was made; null while it holds everything. */
  private since: Date | null = null;
  /** For each dataset that an edit replaced, when that edit was made. */
  private readonly followedAt = new WeakMap<Dataset, Date>();
  /**
   * By month, the newest saved build that is shown but not in the file: its own save failed, or the
   * dataset save before it did. It is saved after the dataset, whose people and shifts it names.
   */
  private readonly months = new Map<string, KeptMonth>();
  private failure: unknown = null;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private retrying = false;

  constructor(
    private readonly host: TrackerHost,
    initial: Dataset,
  ) {
    this.stored = initial;
  }

  /** `dataset` is what the file holds now (read back, or written whole by the page). */
  stores(dataset: Dataset): void {
    this.stored = dataset;
    if (this.host.latest() === dataset) {
      this.since = null;
    } else {
      this.since = this.followedAt.get(dataset) ?? this.since;
    }
    this.wrote();
  }

  /** `dataset` and no saved month but those read back with it are what the file holds (a load, or a replacement that cleared the months). */
  storesAll(dataset: Dataset): void {
    this.months.clear();
    this.stores(dataset);
  }

  /** The file holds `saved` now: a build kept of its month is older. */
  storesMonth(saved: SavedMonth): void {
    // Saves run one at a time, so a build kept of this month was made before this one, or is this one.
    this.months.delete(saved.month);
    this.wrote();
  }

  /**
   * Keeps a saved month's build that is shown but could not be saved (the dataset save before it
   * failed): it replaces an older one kept of its month, and is saved with the newest data.
   */
  keepMonth(saved: SavedMonth): void {
    const since = this.months.get(saved.month)?.since ?? new Date();
    this.months.set(saved.month, { saved, since });
    this.host.failedChanged(true);
    this.retryLater();
  }

  /** After a save reached the file: once it holds everything, nothing is left to try; a kept month still waits for its try. */
  private wrote(): void {
    if (!this.unsaved()) {
      this.failure = null;
      this.cancelRetry();
    } else if (this.months.size > 0) {
      this.retryLater();
    }
    this.host.failedChanged(this.months.size > 0);
  }

  /** An edit replaces the shown dataset `previous` now. */
  edited(previous: Dataset): void {
    const now = new Date();
    if (!this.followedAt.has(previous)) this.followedAt.set(previous, now);
    if (previous === this.stored && this.since === null) this.since = now;
  }

  /** True while the newest data is not in the file (its save waits, runs or failed). */
  unsaved(): boolean {
    return this.host.latest() !== this.stored || this.months.size > 0;
  }

  /** Saves one edit's whole dataset; a failure is noted, and the newest data saved again later. */
  async write(copy: Dataset): Promise<void> {
    try {
      await this.host.storage.saveDataset(copy, { skipBackup: true });
    } catch (failure) {
      this.failure = failure;
      this.host.failedChanged(true);
      this.retryLater();
      throw failure;
    }
    this.stores(copy);
  }

  /** Saves a saved month's build; one that fails is kept and saved again with the newest data. */
  async writeMonth(saved: SavedMonth): Promise<void> {
    try {
      await this.host.storage.saveMonth(saved);
    } catch (failure) {
      this.failure = failure;
      this.keepMonth(saved);
      throw failure;
    }
    this.storesMonth(saved);
  }

  /** A queue job: saves the newest data when the file does not hold it yet, then each saved month kept. */
  readonly saveLatest = async (): Promise<void> => {
    const latest = this.host.latest();
    if (latest !== this.stored) await this.write(latest);
    for (const { saved } of [...this.months.values()]) await this.writeMonth(saved);
  };

  report(): UnsavedReport {
    const kept = [...this.months.values()];
    const since = [this.since, ...kept.map((month) => month.since)].reduce<Date | null>(
      (first, at) => (at !== null && (first === null || at < first) ? at : first),
      null,
    );
    const months = kept.map((month) => month.saved.month).sort();
    return { cause: causeText(this.failure), unsaved: describeUnsaved(this.stored, this.host.latest(), since, months) };
  }

  /**
   * Once no save is queued or running, and then for the pause, nothing else has been asked: queues a
   * save of the newest data. Waits again while no save may start; stops once the data is saved.
   */
  retryLater(): void {
    if (this.retrying) return;
    this.retrying = true;
    const wait = () =>
      void this.host.queue.whenIdle().then(() => {
        if (!this.retrying || this.timer !== null) return;
        this.timer = setTimeout(() => {
          this.timer = null;
          if (!this.retrying) return;
          if (!this.unsaved()) {
            this.retrying = false;
          } else if (!this.host.mayRetry() || !this.host.queue.isIdle()) {
            wait();
          } else {
            this.retrying = false;
            void this.host.queue.enqueueWhole(this.saveLatest).catch(() => undefined);
          }
        }, SAVE_RETRY_MS);
      });
    wait();
  }

  cancelRetry(): void {
    this.retrying = false;
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}
