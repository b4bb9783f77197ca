// Storage of the browser preview: every operation reads the stored document afresh and writes it whole.
import { constants } from "../constants";
import type { BackupInfo, Dataset, InitResult, LoadStateResult, SavedMonth } from "../engine/types";
import { backupInfoOf, normalizeSettings, readBrowserState, writeBrowserState } from "./browserState";
import type { SaveDatasetOptions, StorageAdapter } from "./storageAdapter";

export const BROWSER_DATA_DIR = `Browser preview (this browser's local storage). The installed app uses Documents\\${constants.dataDirName}\\`;

const NOT_YET = "Backups are not available in the browser preview yet.";

export class BrowserStorage implements StorageAdapter {
  readonly mode = "browser" as const;

  async init(): Promise<InitResult> {
    try {
      const state = readBrowserState();
      return { dataDir: BROWSER_DATA_DIR, corrupt: false, closeBackup: backupInfoOf(state.closeBackup), error: null };
    } catch (e) {
      return {
        dataDir: "Browser preview",
        corrupt: true,
        closeBackup: null,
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

  // The preview's own backups come with later work: until then nothing is kept and nothing is restored.
  async backup(_reason: string): Promise<BackupInfo | null> {
    return null;
  }

  async listBackups(): Promise<BackupInfo[]> {
    return [];
  }

  async backupToFolder(_folder: string): Promise<BackupInfo> {
    throw new Error(NOT_YET);
  }

  async restore(_name: string): Promise<void> {
    throw new Error(NOT_YET);
  }

  async pickDirectory(): Promise<string | null> {
    throw new Error(NOT_YET);
  }

  async pickBackupFile(): Promise<string | null> {
    throw new Error(NOT_YET);
  }
}

/** The dataset as stored, normalised without touching the caller's object, which the page still shows. */
function normalizeCopy(data: Dataset): Dataset {
  return normalizeSettings({ ...data, settings: { ...data.settings } });
}
