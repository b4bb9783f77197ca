// A storage adapter for tests: records every call and lets a test fail or hold any operation.
import type { BackupInfo, Dataset, InitResult, LoadStateResult, SavedMonth, SavedMonths } from "../../engine/types";
import type { SaveDatasetOptions, StorageAdapter } from "../storageAdapter";

export interface FakeCall {
  op: string;
  args: unknown[];
}

type Outcome = { reject: unknown } | { hold: Promise<void> };

export class FakeStorage implements StorageAdapter {
  mode: "desktop" | "browser" = "desktop";
  calls: FakeCall[] = [];
  initResult: InitResult = { dataDir: "/home/planner/Documents/Dovanta", corrupt: false, closeBackup: null, error: null };
  data: Dataset;
  months: SavedMonths = {};
  backups: BackupInfo[] = [];
  pickedDirectory: string | null = null;
  pickedFile: string | null = null;
  /** Planned outcomes of the next calls of an operation, used up in order. */
  private plans = new Map<string, Outcome[]>();

  constructor(data: Dataset) {
    this.data = data;
  }

  failNext(op: string, reason: unknown): void {
    this.plan(op, { reject: reason });
  }

  /** Holds the next call of op until the returned function is called. */
  holdNext(op: string): () => void {
    let release!: () => void;
    this.plan(op, { hold: new Promise<void>((resolve) => (release = resolve)) });
    return release;
  }

  opsCalled(): string[] {
    return this.calls.map((c) => c.op);
  }

  callsOf(op: string): unknown[][] {
    return this.calls.filter((c) => c.op === op).map((c) => c.args);
  }

  private plan(op: string, outcome: Outcome): void {
    const list = this.plans.get(op) ?? [];
    list.push(outcome);
    this.plans.set(op, list);
  }

  private async record(op: string, args: unknown[]): Promise<void> {
    this.calls.push({ op, args: JSON.parse(JSON.stringify(args)) });
    const outcome = this.plans.get(op)?.shift();
    if (!outcome) return;
    if ("reject" in outcome) throw outcome.reject;
    await outcome.hold;
  }

  async init(): Promise<InitResult> {
    await this.record("init", []);
    return this.initResult;
  }
  async load(): Promise<LoadStateResult> {
    await this.record("load", []);
    return JSON.parse(JSON.stringify({ data: this.data, months: this.months }));
  }
  async saveDataset(data: Dataset, options?: SaveDatasetOptions): Promise<void> {
    await this.record("saveDataset", [data, options]);
    this.data = JSON.parse(JSON.stringify(data));
    if (options?.clearMonths) this.months = {};
  }
  async saveMonth(saved: SavedMonth): Promise<void> {
    await this.record("saveMonth", [saved]);
    this.months[saved.month] = saved;
  }
  async backup(reason: string): Promise<BackupInfo | null> {
    await this.record("backup", [reason]);
    return null;
  }
  async listBackups(): Promise<BackupInfo[]> {
    await this.record("listBackups", []);
    return this.backups;
  }
  async backupToFolder(folder: string): Promise<BackupInfo> {
    await this.record("backupToFolder", [folder]);
    return { name: "dovanta-copy.sqlite", path: `${folder}/dovanta-copy.sqlite`, modifiedAt: null };
  }
  async restore(path: string): Promise<void> {
    await this.record("restore", [path]);
  }
  async pickDirectory(): Promise<string | null> {
    await this.record("pickDirectory", []);
    return this.pickedDirectory;
  }
  async pickBackupFile(): Promise<string | null> {
    await this.record("pickBackupFile", []);
    return this.pickedFile;
  }
}
