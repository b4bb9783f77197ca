import { describe, expect, it } from "vitest";
import { defaultSettings, emptyDataset, isLegacyPitmanName, migrateRotationNames } from "./index";
import type { Rotation } from "./index";

describe("defaultSettings", () => {
  it("holds the thirteen defaults in declaration order", () => {
    expect(Object.entries(defaultSettings)).toEqual([
      ["titleFormat", "{Month} {YYYY}"],
      ["subtitle", "Schedule"],
      ["footerEnabled", true],
      ["footerFormat", "Printed on {M/D/YYYY}"],
      ["openLabel", "Open {shift}"],
      ["showMiniCalendars", false],
      ["showPeopleBy", "id"],
      ["paper", "letter"],
      ["backupFolder", null],
      ["lastOffpcBackupAt", null],
      ["offpcReminderDays", 14],
      ["weekStart", "sunday"],
      ["wizardDone", false],
    ]);
  });
});

describe("emptyDataset", () => {
  it("has every list empty but the two time-off types, and a copy of the defaults", () => {
    const data = emptyDataset();
    expect(Object.keys(data)).toEqual([
      "people", "shifts", "rotations", "assignments", "weekdayRules", "timeOffTypes",
      "timeOff", "events", "eventExceptions", "overrides", "settings",
    ]);
    expect(data.timeOffTypes).toEqual([
      { id: 1, code: "VAC", printLabel: "VAC" },
      { id: 2, code: "SICK", printLabel: "SICK" },
    ]);
    expect(data.settings).toEqual(defaultSettings);
    expect(data.settings).not.toBe(defaultSettings);
  });

  it("shares no list or object between two calls or with the defaults", () => {
    const a = emptyDataset();
    const b = emptyDataset();
    a.people.push({ id: 1, badge: "1", name: null, employment: "full", active: true, notes: null });
    a.timeOffTypes[0].printLabel = "Holiday";
    a.timeOffTypes.pop();
    a.settings.subtitle = "Changed";
    a.settings.wizardDone = true;
    expect(b.people).toEqual([]);
    expect(b.timeOffTypes.map((t) => t.printLabel)).toEqual(["VAC", "SICK"]);
    expect(b.settings.subtitle).toBe("Schedule");
    expect(defaultSettings.subtitle).toBe("Schedule");
    expect(defaultSettings.wizardDone).toBe(false);
    expect(emptyDataset().settings.wizardDone).toBe(false);
    for (const key of Object.keys(a) as (keyof typeof a)[]) expect(a[key]).not.toBe(b[key]);
  });
});

describe("legacy rotation names", () => {
  it.each([
    ["2-2-3 Pitman (3 on/4 off, 4 on/3 off)", true],
    ["Night crew 4 on/3 off", true],
    ["3 on/4 off", true],
    ["3 on / 4 off, 4 on / 3 off", false],
    ["2-2-3 (Pitman)", false],
    ["3 ON/4 OFF", false],
    ["3 on/4  off", false],
    ["", false],
  ])("%j is legacy: %s", (name, legacy) => {
    expect(isLegacyPitmanName(name)).toBe(legacy);
  });

  const rotation = (id: number, name: string, pattern = "11110000"): Rotation => ({
    id,
    name,
    cycleLengthDays: pattern.length,
    pattern,
    anchorDate: "2024-01-07",
  });

  it("renames legacy rotations on copies, in order, and keeps the others as they are", () => {
    const kept = rotation(2, "3 on / 4 off, 4 on / 3 off");
    const legacy = rotation(1, "2-2-3 Pitman (3 on/4 off, 4 on/3 off)", "10001100111001");
    const typed = rotation(3, "Days 4 on/3 off");
    const input = [legacy, kept, typed];
    const result = migrateRotationNames(input);
    expect(result).not.toBe(input);
    expect(result).toEqual([
      { ...legacy, name: "2-2-3 (Pitman)" },
      kept,
      { ...typed, name: "2-2-3 (Pitman)" },
    ]);
    expect(result[1]).toBe(kept);
    expect(result[0]).not.toBe(legacy);
    expect(legacy.name).toBe("2-2-3 Pitman (3 on/4 off, 4 on/3 off)");
    expect(migrateRotationNames(result).map((r, i) => r === result[i])).toEqual([true, true, true]);
  });
});
