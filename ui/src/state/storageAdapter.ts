// The storage adapter: every load, save, backup and restore of the page goes through one.
import type { BackupInfo, Dataset, InitResult, LoadStateResult, SavedMonth } from "../engine/types";

export interface SaveDatasetOptions {
  clearMonths?: boolean;
  skipBackup?: boolean;
}

export interface StorageAdapter {
  readonly mode: "desktop" | "browser";
  init(): Promise<InitResult>;
  load(): Promise<LoadStateResult>;
  saveDataset(data: Dataset, options?: SaveDatasetOptions): Promise<void>;
  saveMonth(saved: SavedMonth): Promise<void>;
  backup(reason: string): Promise<BackupInfo | null>;
  listBackups(): Promise<BackupInfo[]>;
  backupToFolder(folder: string): Promise<BackupInfo>;
  /** A path in the desktop app, a backup name in the browser preview. */
  restore(pathOrName: string): Promise<void>;
  pickDirectory(): Promise<string | null>;
  pickBackupFile(): Promise<string | null>;
}
