// The browser preview's stored document: the whole state as one JSON text in local storage.
import { emptyDataset } from "../engine";
import type { BackupInfo, Dataset, SavedMonths } from "../engine/types";

export { backupTimestamp } from "./dates";

export const STORAGE_KEY = "dovanta.v1";
/** The key of earlier versions: read when the current key is empty, never written or removed. */
export const LEGACY_STORAGE_KEY = "quenwick.rostavo.v1";

/** A copy of the dataset kept inside the stored document. */
export interface StoredBackup {
  name: string;
  at: string;
  data: Dataset;
  months: SavedMonths;
}

export interface BrowserState {
  data: Dataset;
  months: SavedMonths;
  closeBackup: StoredBackup | null;
  pendingRestore: StoredBackup | null;
}

export const UNREADABLE_PREVIEW = "The saved browser preview is unreadable.";

export function emptyBrowserState(): BrowserState {
  return { data: emptyDataset(), months: {}, closeBackup: null, pendingRestore: null };
}

/** Makes `showPeopleBy` "id" unless it is "name" and `showMiniCalendars` a boolean, in place. */
export function normalizeSettings(data: Dataset): Dataset {
  const settings = data.settings;
  settings.showPeopleBy = settings.showPeopleBy === "name" ? "name" : "id";
  settings.showMiniCalendars = Boolean(settings.showMiniCalendars);
  return data;
}

/** A value the preview can keep as its dataset: an object whose settings are an object. */
export function hasSettings(data: unknown): data is Dataset {
  if (data === null || typeof data !== "object" || Array.isArray(data)) return false;
  const settings = (data as { settings?: unknown }).settings;
  return settings !== null && typeof settings === "object" && !Array.isArray(settings);
}

export function readBrowserState(storage: Storage = window.localStorage): BrowserState {
  let text = storage.getItem(STORAGE_KEY);
  if (!text) text = storage.getItem(LEGACY_STORAGE_KEY);
  if (!text) return emptyBrowserState();
  const doc = JSON.parse(text) as Partial<BrowserState> & { backups?: unknown };
  if (doc == null || typeof doc !== "object" || !hasSettings(doc.data)) throw new Error(UNREADABLE_PREVIEW);
  normalizeSettings(doc.data);
  const earlierBackups = Array.isArray(doc.backups) ? (doc.backups as StoredBackup[]) : null;
  return {
    data: doc.data,
    months: doc.months ?? {},
    closeBackup: doc.closeBackup ?? earlierBackups?.[0] ?? null,
    pendingRestore: doc.pendingRestore ?? null,
  };
}

/** Stores the whole state; a storage failure (such as a full quota) is thrown to the caller. */
export function writeBrowserState(state: BrowserState, storage: Storage = window.localStorage): void {
  storage.setItem(STORAGE_KEY, JSON.stringify(state));
}

export function backupInfoOf(backup: StoredBackup | null | undefined): BackupInfo | null {
  if (!backup) return null;
  return { name: backup.name, path: backup.name, modifiedAt: backup.at };
}
