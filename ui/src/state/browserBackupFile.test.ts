import { describe, expect, it } from "vitest";
import { emptyDataset } from "../engine";
import type { SavedMonth } from "../engine/types";
import { NOT_A_BACKUP, jsonBackupName, jsonBackupText, readJsonBackup } from "./browserBackupFile";

const march: SavedMonth = {
  month: "2026-03",
  builtAt: "2026-03-01T10:00:00.000Z",
  frozen: true,
  built: { month: "2026-03", days: [], flags: [], gaps: [], entries: [] },
};

function parserMessage(text: string): string {
  try {
    JSON.parse(text);
  } catch (e) {
    return (e as Error).message;
  }
  throw new Error(`${text} parses`);
}

describe("jsonBackupName", () => {
  it.each([
    [new Date(2026, 2, 5, 14, 3, 7, 999), "dovanta-2026-03-05_140307.json"],
    [new Date(2026, 0, 9, 8, 5, 9), "dovanta-2026-01-09_080509.json"],
    [new Date(2025, 11, 31, 23, 59, 59), "dovanta-2025-12-31_235959.json"],
    [new Date(2026, 5, 1, 0, 0, 0), "dovanta-2026-06-01_000000.json"],
  ])("names a copy made at %s in local time %s", (at, name) => {
    expect(jsonBackupName(at)).toBe(name);
  });
});

describe("jsonBackupText", () => {
  it("writes kind, version, data and months in that order, indented by two spaces", () => {
    const data = emptyDataset();
    data.settings.backupFolder = "E:\\Backups";
    const text = jsonBackupText(data, { "2026-03": march });
    expect(text.split("\n").slice(0, 4)).toEqual(["{", '  "kind": "rostavo-backup",', '  "version": 1,', '  "data": {']);
    expect(Object.keys(JSON.parse(text))).toEqual(["kind", "version", "data", "months"]);
    expect(text).toContain('\n    "settings": {');
    expect(readJsonBackup(text)).toEqual({ data, months: { "2026-03": march } });
  });
});

describe("readJsonBackup", () => {
  const data = emptyDataset();

  it.each([
    ["no months", { kind: "rostavo-backup", version: 1, data }, { data, months: {} }],
    ["null months", { kind: "rostavo-backup", version: 1, data, months: null }, { data, months: {} }],
    ["saved months", { kind: "rostavo-backup", version: 1, data, months: { "2026-03": march } }, { data, months: { "2026-03": march } }],
    ["any version, or none", { kind: "rostavo-backup", version: "seven", data }, { data, months: {} }],
    ["no version", { data, kind: "rostavo-backup" }, { data, months: {} }],
    ["an empty data object", { kind: "rostavo-backup", data: {} }, { data: {}, months: {} }],
  ])("accepts a file with %s", (_case, file, read) => {
    expect(readJsonBackup(JSON.stringify(file))).toEqual(read);
  });

  it.each([
    ["another kind", { kind: "something-else", data }],
    ["the kind in other letters", { kind: "Rostavo-Backup", data }],
    ["no kind", { version: 1, data }],
    ["no data", { kind: "rostavo-backup", months: {} }],
    ["null data", { kind: "rostavo-backup", data: null }],
    ["false data", { kind: "rostavo-backup", data: false }],
    ["zero data", { kind: "rostavo-backup", data: 0 }],
    ["an empty data text", { kind: "rostavo-backup", data: "" }],
    ["an array", [{ kind: "rostavo-backup", data }]],
    ["null", null],
    ["a text", "rostavo-backup"],
    ["a number", 1],
  ])("refuses %s as not a backup", (_case, file) => {
    expect(() => readJsonBackup(JSON.stringify(file))).toThrow(new Error(NOT_A_BACKUP));
  });

  it.each([["SQLite format 3\u0000\u0010\u0000"], ["{kind: rostavo-backup}"], [""]])(
    "lets the parser's own error through for a text that is not JSON: %j",
    (text) => {
      expect(() => readJsonBackup(text)).toThrow(new SyntaxError(parserMessage(text)));
    },
  );
});
