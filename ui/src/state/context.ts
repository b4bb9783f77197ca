// The application state as the screens see it.
import { createContext, useContext } from "react";
import type { BackupInfo, BuiltMonth, Dataset, SavedMonths } from "../engine/types";

export interface UpdateOptions {
  /** A month with a saved build that is built again and saved after the dataset save. */
  rebuildMonth?: string;
}

/**
 * A command that runs outside the save queue and changes what the file holds: a restore, or a copy
 * outside this PC (which writes its folder and time into the file). It lasts from the click until
 * the data read back afterwards is shown; meanwhile no edit is taken.
 */
export type Operation = "restore" | "backup";

export interface ScheduleContextValue {
  ready: boolean;
  error: string | null;
  corrupt: boolean;
  closeBackup: BackupInfo | null;
  /** The close backup is offered before the setup wizard (see InitResult.offerCloseBackup). */
  offerCloseBackup: boolean;
  dataDir: string;
  data: Dataset;
  months: SavedMonths;
  month: string;
  view: string;
  bannerDismissed: boolean;
  /**
   * True while the latest dataset save of an edit has failed, until a later save succeeds, and while
   * a saved month's build made after an edit is shown but not in the file: the newest data is on
   * screen but not in the file, and is saved again after a short pause.
   */
  saveFailed: boolean;
  /** The operation running, or null; while one runs the frame takes no input. */
  operation: Operation | null;
  /** True once an edit was refused because an operation was running, until an edit is taken again. */
  editRefused: boolean;
  /** True while the window waits to close (or reload) for queued saves and that has taken longer than a moment. */
  settling: boolean;
  /**
   * True once the window has begun to close, reload the page or end on a signal, until a close is
   * called off: the frame takes no edits meanwhile.
   */
  leaving: boolean;
  /** True after a reload was held back because the newest data could not be saved, until it is saved. */
  reloadHeld: boolean;
  mode: "desktop" | "browser";
  today: string;
  live: BuiltMonth | null;
  shown: BuiltMonth | null;
  dirty: boolean;
  setMonth(month: string): void;
  setView(view: string): void;
  dismissBanner(): void;
  update(mutator: (data: Dataset) => void, options?: UpdateOptions): Promise<void>;
  buildMonthNow(): Promise<void>;
  replaceAll(data: Dataset): Promise<void>;
  reload(): Promise<void>;
  backupNow(): Promise<string | null>;
  chooseBackupFolder(): Promise<void>;
  restore(): Promise<boolean>;
  restoreNamed(path: string): Promise<void>;
  refreshBackups(): Promise<void>;
  /** Goes on to the setup wizard without the offered close backup. */
  declineCloseBackup(): void;
}

export const ScheduleContext = createContext<ScheduleContextValue | null>(null);

export function useSchedule(): ScheduleContextValue {
  const value = useContext(ScheduleContext);
  if (value === null) throw new Error("useSchedule outside provider");
  return value;
}
