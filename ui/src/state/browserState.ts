// The browser preview's stored document: the whole state as one JSON text in local storage.
import { emptyDataset, RECORD_LISTS } from "../engine";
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

const isRecord = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === "object" && !Array.isArray(value);

/** A dataset the page can load: settings that are an object, and every record list a list of objects. */
export function isLoadableDataset(data: unknown): data is Dataset {
  if (!isRecord(data) || !isRecord(data.settings)) return false;
  return RECORD_LISTS.every((key) => {
    const list = data[key];
    return Array.isArray(list) && list.every(isRecord);
  });
}

/** Saved months the page can show: none (missing or null), or an object of saved months that each hold a built month. */
export function isLoadableMonths(months: unknown): boolean {
  if (months == null) return true;
  if (!isRecord(months)) return false;
  return Object.values(months).every((saved) => {
    const built = isRecord(saved) ? saved.built : null;
    return isRecord(built) && Array.isArray(built.days) && Array.isArray(built.flags) && Array.isArray(built.gaps);
  });
}

/** A kept backup that a restore can put in place, or null. */
function loadableBackup(backup: unknown): StoredBackup | null {
  if (!isRecord(backup) || typeof backup.name !== "string") return null;
  return isLoadableDataset(backup.data) && isLoadableMonths(backup.months) ? (backup as unknown as StoredBackup) : null;
}

function storedText(storage: Storage): string | null {
  return storage.getItem(STORAGE_KEY) || storage.getItem(LEGACY_STORAGE_KEY);
}

/**
 * Reads the stored document. One whose dataset or saved months the page cannot load throws
 * UNREADABLE_PREVIEW, so that the page opens on its damaged-file screen instead of failing later.
 */
export function readBrowserState(storage: Storage = window.localStorage): BrowserState {
  const text = storedText(storage);
  if (!text) return emptyBrowserState();
  const doc = JSON.parse(text) as Partial<BrowserState> & { backups?: unknown };
  if (!isRecord(doc) || !isLoadableDataset(doc.data) || !isLoadableMonths(doc.months)) throw new Error(UNREADABLE_PREVIEW);
  normalizeSettings(doc.data);
  const earlierBackups = Array.isArray(doc.backups) ? (doc.backups as StoredBackup[]) : null;
  return {
    data: doc.data,
    months: doc.months ?? {},
    closeBackup: doc.closeBackup ?? earlierBackups?.[0] ?? null,
    pendingRestore: doc.pendingRestore ?? null,
  };
}

/**
 * The backups that the stored document keeps and that a restore could put in place, also when the
 * document's own dataset cannot be loaded; none when its text is not a JSON object.
 */
export function readKeptBackups(storage: Storage = window.localStorage): Pick<BrowserState, "closeBackup" | "pendingRestore"> {
  let doc: unknown;
  try {
    doc = JSON.parse(storedText(storage) || "null");
  } catch {
    doc = null;
  }
  if (!isRecord(doc)) return { closeBackup: null, pendingRestore: null };
  const earlier = Array.isArray(doc.backups) ? doc.backups[0] : null;
  return { closeBackup: loadableBackup(doc.closeBackup ?? earlier), pendingRestore: loadableBackup(doc.pendingRestore) };
}

/** Stores the whole state; a storage failure (such as a full quota) is thrown to the caller. */
export function writeBrowserState(state: BrowserState, storage: Storage = window.localStorage): void {
  storage.setItem(STORAGE_KEY, JSON.stringify(state));
}

export function backupInfoOf(backup: StoredBackup | null | undefined): BackupInfo | null {
  if (!backup) return null;
  return { name: backup.name, path: backup.name, modifiedAt: backup.at };
}
