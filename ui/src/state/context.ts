// The application state as the screens see it.
import { createContext, useContext } from "react";
import type { BackupInfo, BuiltMonth, Dataset, SavedMonths } from "../engine/types";

export interface UpdateOptions {
  /** A month with a saved build that is built again and saved after the dataset save. */
  rebuildMonth?: string;
}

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
  /** True while the latest dataset save of an edit has failed, until a later save succeeds. */
  saveFailed: boolean;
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
