import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { buildMonth } from "../engine";
import type { Dataset, Settings } from "../engine/types";
import { copyDataset } from "./testing/copyDataset";
import { sameBuildInputs } from "./sameBuildInputs";

const medium: Dataset = JSON.parse(
  readFileSync(fileURLToPath(new URL("../../../testdata/medium.json", import.meta.url)), "utf8"),
);
const MONTH = "2026-03";

/** A copy of the medium dataset with one change made. */
function changed(change: (d: Dataset) => void): Dataset {
  const copy = copyDataset(medium);
  change(copy);
  return copy;
}

// Settings the month builder does not read, each with a value different from the fixture's.
const otherSettings: Partial<Settings> = {
  titleFormat: "Rota {Month}",
  subtitle: "Night desk",
  footerEnabled: !medium.settings.footerEnabled,
  footerFormat: "Out {M/D/YYYY}",
  showMiniCalendars: !medium.settings.showMiniCalendars,
  paper: medium.settings.paper === "letter" ? "legal" : "letter",
  backupFolder: "/media/stick",
  lastOffpcBackupAt: "2026-01-02T03:04:05Z",
  offpcReminderDays: 30,
  weekStart: "monday",
  wizardDone: !medium.settings.wizardDone,
};

describe("sameBuildInputs", () => {
  it("holds for a copy and for every change of a setting the builder does not read, and the build agrees", () => {
    expect(Object.keys(otherSettings).concat("openLabel", "showPeopleBy").sort()).toEqual(Object.keys(medium.settings).sort());
    expect(sameBuildInputs(medium, copyDataset(medium))).toBe(true);
    const built = JSON.stringify(buildMonth(medium, MONTH));
    for (const [key, value] of Object.entries(otherSettings)) {
      const other = changed((d) => Object.assign(d.settings, { [key]: value }));
      expect(sameBuildInputs(medium, other), key).toBe(true);
      expect(JSON.stringify(buildMonth(other, MONTH)), key).toBe(built);
    }
  });

  it.each<[string, (d: Dataset) => void]>([
    ["the open-slot label", (d) => (d.settings.openLabel = "Free {shift}")],
    ["how people are shown", (d) => (d.settings.showPeopleBy = d.settings.showPeopleBy === "id" ? "name" : "id")],
    ["a person's name", (d) => (d.people[5].name = "Zed")],
    ["a name cleared to null", (d) => (d.people[5].name = null)],
    ["a shift's code", (d) => (d.shifts[0].code = "Q")],
    ["a record removed", (d) => d.overrides.pop()],
    ["a record added", (d) => d.timeOff.push({ ...d.timeOff[0], id: 9999 })],
    ["two records swapped", (d) => d.people.reverse()],
    ["a key added to a record", (d) => Object.assign(d.events[0], { extra: 1 })],
    ["a nested value", (d) => (d.rotations[0].pattern = `${d.rotations[0].pattern}1`)],
    ["an event exception", (d) => d.eventExceptions.push({ id: 999, eventId: d.events[0].id, date: "2026-03-03" } as never)],
  ])("fails after a change of %s", (_, change) => {
    expect(sameBuildInputs(medium, changed(change))).toBe(false);
  });
});
