// Whether the newest dataset is in the file. A save that failed leaves the newest data on screen
// only; it is saved again, after a short pause, without waiting for another edit.
import type { Dataset } from "../engine/types";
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

/** "changes to people and settings made since 14:03:05" (local time). */
export function describeUnsaved(stored: Dataset, latest: Dataset, since: Date | null): string {
  const parts = PART_NAMES.filter(([key]) => !sameValue(stored[key], latest[key])).map(([, name]) => name);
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

export class UnsavedTracker {
  private stored: Dataset;
  /** When the first change that the file lacks was made; null while it holds everything. */
  private since: Date | null = null;
  /** For each dataset that an edit replaced, when that edit was made. */
  private readonly followedAt = new WeakMap<Dataset, Date>();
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
      this.failure = null;
      this.cancelRetry();
    } else {
      this.since = this.followedAt.get(dataset) ?? this.since;
    }
    this.host.failedChanged(false);
  }

  /** An edit replaces the shown dataset `previous` now. */
  edited(previous: Dataset): void {
    const now = new Date();
    if (!this.followedAt.has(previous)) this.followedAt.set(previous, now);
    if (previous === this.stored && this.since === null) this.since = now;
  }

  /** True while the newest data is not in the file (its save waits, runs or failed). */
  unsaved(): boolean {
    return this.host.latest() !== this.stored;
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

  /** A queue job: saves the newest data when the file does not hold it yet. */
  readonly saveLatest = async (): Promise<void> => {
    const latest = this.host.latest();
    if (latest !== this.stored) await this.write(latest);
  };

  report(): UnsavedReport {
    return { cause: causeText(this.failure), unsaved: describeUnsaved(this.stored, this.host.latest(), this.since) };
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
