// Storage of the browser preview: every operation reads the stored document afresh and writes it whole.
import { dataFolderText } from "../constants";
import type { BackupInfo, Dataset, InitResult, LoadStateResult, SavedMonth } from "../engine/types";
import { chooseFile, downloadText, promptForText } from "./browserBackupDialogs";
import { JSON_BACKUP_TYPE, jsonBackupName, jsonBackupText, readJsonBackup } from "./browserBackupFile";
import {
  type BrowserState,
  backupInfoOf,
  emptyBrowserState,
  isLoadableDataset,
  isLoadableMonths,
  normalizeSettings,
  readBrowserState,
  readKeptBackups,
  writeBrowserState,
} from "./browserState";
import type { SaveDatasetOptions, StorageAdapter } from "./storageAdapter";

export const BROWSER_DATA_DIR = `Browser preview (this browser's local storage). The installed app uses ${dataFolderText}`;

/** The close backup's name: one copy, replaced at every unload of the page. */
export const CLOSE_BACKUP_NAME = "dovanta-backup.json";
export const FOLDER_QUESTION = "Folder for a copy outside this PC (a USB drive or OneDrive folder)";
export const BACKUP_FILE_TYPES = ".json,application/json,.sqlite";
export const UNREADABLE_BACKUP = "That backup could not be read. The current schedule was left as it is.";
export const UNREADABLE_FILE = "Could not read that file. The current schedule was left as it is.";

export class BrowserStorage implements StorageAdapter {
  readonly mode = "browser" as const;

  async init(): Promise<InitResult> {
    try {
      const state = readBrowserState();
      return { dataDir: BROWSER_DATA_DIR, corrupt: false, closeBackup: backupInfoOf(state.closeBackup), error: null };
    } catch (e) {
      // The damaged-file screen offers the close backup that the document still keeps, if any.
      return {
        dataDir: "Browser preview",
        corrupt: true,
        closeBackup: backupInfoOf(readKeptBackups().closeBackup),
        error: e instanceof Error ? e.message : "Could not open the saved schedule.",
      };
    }
  }

  async load(): Promise<LoadStateResult> {
    const { data, months } = readBrowserState();
    return { data, months };
  }

  async saveDataset(data: Dataset, options: SaveDatasetOptions = {}): Promise<void> {
    const state = readBrowserState();
    state.data = normalizeCopy(data);
    if (options.clearMonths === true) state.months = {};
    writeBrowserState(state);
  }

  async saveMonth(saved: SavedMonth): Promise<void> {
    const state = readBrowserState();
    state.months[saved.month] = saved;
    writeBrowserState(state);
  }

  /** Keeps a copy of the stored dataset as the close backup; only the page's unload ("close") makes one. */
  async backup(reason: string): Promise<BackupInfo | null> {
    if (reason !== "close") return null;
    const state = readBrowserState();
    state.closeBackup = { name: CLOSE_BACKUP_NAME, at: new Date().toISOString(), data: state.data, months: state.months };
    writeBrowserState(state);
    return backupInfoOf(state.closeBackup);
  }

  async listBackups(): Promise<BackupInfo[]> {
    const info = backupInfoOf(readBrowserState().closeBackup);
    return info ? [info] : [];
  }

  /** Records the copy in the stored settings, then downloads the stored dataset as a JSON file. */
  async backupToFolder(folder: string): Promise<BackupInfo> {
    const now = new Date();
    const name = jsonBackupName(now);
    const at = now.toISOString();
    const state = readBrowserState();
    state.data.settings.lastOffpcBackupAt = at;
    state.data.settings.backupFolder = folder;
    writeBrowserState(state);
    downloadText(name, jsonBackupText(state.data, state.months), JSON_BACKUP_TYPE);
    // Where the file lands is the browser's choice: the folder text is only recorded, and the path
    // joins it to the name with this platform's separator, as the installed app's copies do.
    return { name, path: `${folder}/${name}`, modifiedAt: at };
  }

  /**
   * Restores the picked file of that name, else the close backup of that name; the close backup stays.
   * A backup whose dataset or saved months the page could not load is refused before anything is
   * written, since it would leave a document that no later start can open.
   */
  async restore(name: string): Promise<void> {
    const state = readStateForRestore();
    const backup =
      state.pendingRestore?.name === name ? state.pendingRestore : state.closeBackup?.name === name ? state.closeBackup : null;
    if (!backup || !isLoadableDataset(backup.data) || !isLoadableMonths(backup.months)) throw new Error(UNREADABLE_BACKUP);
    state.data = normalizeSettings(backup.data);
    state.months = backup.months ?? {};
    state.pendingRestore = null;
    writeBrowserState(state);
  }

  async pickDirectory(): Promise<string | null> {
    const folder = readBrowserState().data.settings.backupFolder;
    return promptForText(FOLDER_QUESTION, folder ?? "");
  }

  /**
   * Lets the planner choose a backup file and keeps it as the pending restore; the restore itself
   * follows through `restore` with the returned name. Failures are shown in an alert and give null.
   */
  async pickBackupFile(): Promise<string | null> {
    const file = await chooseFile(BACKUP_FILE_TYPES);
    if (!file) return null;
    try {
      const { data, months } = readJsonBackup(await file.text());
      const state = readStateForPick(data, months);
      state.pendingRestore = { name: file.name, at: new Date().toISOString(), data, months };
      writeBrowserState(state);
      return file.name;
    } catch (e) {
      window.alert(messageOf(e) || UNREADABLE_FILE);
      return null;
    }
  }
}

/** The message a thrown value carries, such as an error's or a storage exception's; "" when none. */
function messageOf(thrown: unknown): string {
  const message = typeof thrown === "object" && thrown !== null ? (thrown as { message?: unknown }).message : undefined;
  return typeof message === "string" ? message : "";
}

/**
 * The stored document, or, when it cannot be loaded, the empty state with the backups it still
 * keeps: a damaged preview can then still be replaced by a backup, which is the only way out of
 * its damaged-file screen.
 */
function readStateForRestore(): BrowserState {
  try {
    return readBrowserState();
  } catch {
    return { ...emptyBrowserState(), ...readKeptBackups() };
  }
}

/** The document to keep a picked file in; a file that could not be restored leaves a damaged document's text in place. */
function readStateForPick(data: unknown, months: unknown): BrowserState {
  try {
    return readBrowserState();
  } catch {
    if (!isLoadableDataset(data) || !isLoadableMonths(months)) throw new Error(UNREADABLE_BACKUP);
    return readStateForRestore();
  }
}

/** The dataset as stored, normalised without touching the caller's object, which the page still shows. */
function normalizeCopy(data: Dataset): Dataset {
  return normalizeSettings({ ...data, settings: { ...data.settings } });
}
