// Storage of the installed program: each operation is one host command or one file dialog.
import { constants } from "../constants";
import { isMarked, markSentOnce, markUnchanging } from "../shell/argumentsJson";
import type { BackupInfo, Dataset, InitResult, LoadStateResult, SavedMonth } from "../engine/types";
import type { SaveDatasetOptions, StorageAdapter } from "./storageAdapter";

type Invoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;
type OpenDialog = (options: Record<string, unknown>) => Promise<unknown>;

/** The one text a dialog answered with, or null for a cancel or any other answer. */
function singlePath(answer: unknown): string | null {
  return typeof answer === "string" ? answer : null;
}

export class DesktopStorage implements StorageAdapter {
  readonly mode = "desktop" as const;
  private invokeFn: Promise<Invoke> | null = null;
  private openFn: Promise<OpenDialog> | null = null;

  private async call<T>(command: string, args?: Record<string, unknown>): Promise<T> {
    this.invokeFn ??= import("../shell/core").then((m) => m.invoke as Invoke);
    const invoke = await this.invokeFn;
    return (await invoke(command, args)) as T;
  }

  private async openDialog(options: Record<string, unknown>): Promise<string | null> {
    this.openFn ??= import("../shell/dialog").then((m) => m.open as OpenDialog);
    const open = await this.openFn;
    return singlePath(await open(options));
  }

  init(): Promise<InitResult> {
    return this.call<InitResult>("init_app");
  }

  load(): Promise<LoadStateResult> {
    return this.call<LoadStateResult>("load_state");
  }

  async saveDataset(data: Dataset, options: SaveDatasetOptions = {}): Promise<void> {
    // The page never changes a dataset's lists or records in place: an edit makes new ones for what
    // it changes and keeps the others, so what was sent before goes again as the text written then.
    for (const value of Object.values(data)) {
      if (value === null || typeof value !== "object" || isMarked(value)) continue;
      markUnchanging(value);
      if (Array.isArray(value)) for (const item of value) if (item !== null && typeof item === "object") markUnchanging(item);
    }
    await this.call("save_dataset_cmd", {
      data,
      clearMonths: options.clearMonths ?? false,
      skipBackup: options.skipBackup ?? false,
    });
  }

  async saveMonth(saved: SavedMonth): Promise<void> {
    // A saved month is never changed in place either: marked, it is written as one text at once,
    // which is not kept, since a later save of the month sends a new build.
    markSentOnce(saved);
    await this.call("save_month_cmd", { saved });
  }

  /** The host makes its close backup at exit by itself and has no such command: this call is refused. */
  backup(reason: string): Promise<BackupInfo | null> {
    return this.call<BackupInfo | null>("backup", { reason });
  }

  listBackups(): Promise<BackupInfo[]> {
    return this.call<BackupInfo[]>("list_backups");
  }

  backupToFolder(folder: string): Promise<BackupInfo> {
    return this.call<BackupInfo>("backup_to_folder", { folder });
  }

  async restore(path: string): Promise<void> {
    await this.call("restore_backup", { path });
  }

  pickDirectory(): Promise<string | null> {
    return this.openDialog({
      directory: true,
      multiple: false,
      title: `Choose a backup folder outside ${constants.dataDirName}`,
    });
  }

  pickBackupFile(): Promise<string | null> {
    return this.openDialog({
      directory: false,
      multiple: false,
      title: "Choose a Dovanta backup",
      filters: [{ name: "SQLite backup", extensions: ["sqlite"] }],
    });
  }
}
