// The downloaded backup file of the browser preview: its name, its JSON text and the rules for reading one back.
import type { Dataset, SavedMonths } from "../engine/types";
import { backupTimestamp } from "./dates";

/** The marker that tells a backup file from any other JSON file; kept from earlier versions. */
export const JSON_BACKUP_KIND = "rostavo-backup";
export const JSON_BACKUP_VERSION = 1;
export const JSON_BACKUP_TYPE = "application/json";

export const NOT_A_BACKUP = "That file is not a Dovanta backup.";

export interface JsonBackup {
  kind: typeof JSON_BACKUP_KIND;
  version: typeof JSON_BACKUP_VERSION;
  data: Dataset;
  months: SavedMonths;
}

/** "dovanta-YYYY-MM-DD_HHMMSS.json" in local time. */
export function jsonBackupName(date: Date = new Date()): string {
  return `dovanta-${backupTimestamp(date)}.json`;
}

/** The file's text: kind, version, data and months in that order, indented by two spaces. */
export function jsonBackupText(data: Dataset, months: SavedMonths): string {
  const file: JsonBackup = { kind: JSON_BACKUP_KIND, version: JSON_BACKUP_VERSION, data, months };
  return JSON.stringify(file, null, 2);
}

/**
 * Reads a chosen file's text. A text that is not JSON throws the parser's own error; a JSON value
 * that is not an object of the backup kind with a usable "data" throws NOT_A_BACKUP. "version" is
 * not looked at, and missing or null months count as none.
 */
export function readJsonBackup(text: string): { data: Dataset; months: SavedMonths } {
  const file: unknown = JSON.parse(text);
  if (file === null || typeof file !== "object") throw new Error(NOT_A_BACKUP);
  const { kind, data, months } = file as { kind?: unknown; data?: unknown; months?: unknown };
  // Earlier versions accepted any data but null, false, 0 and an empty text; an empty object passes.
  if (kind !== JSON_BACKUP_KIND || !data) throw new Error(NOT_A_BACKUP);
  return { data: data as Dataset, months: (months ?? {}) as SavedMonths };
}
