import { describe, expect, it } from "vitest";
import { defaultSettings, emptyDataset, rotationPresets } from "../engine";
import type { Assignment, WeekdayRule } from "../engine/types";
import { initialAnswers, type WizardAnswers, type WizardPerson } from "./answers";
import { datasetFromWizard, skipDataset } from "./datasetFromWizard";

const start = () => initialAnswers(emptyDataset().settings, "2026-03");
const answers = (patch: Partial<WizardAnswers> = {}): WizardAnswers => ({ ...start(), ...patch });
const full = (id: string, name = ""): WizardPerson => ({ id, name, employment: "full" });
const part = (id: string, name = ""): WizardPerson => ({ id, name, employment: "part" });

describe("datasetFromWizard", () => {
  it("builds the whole first dataset from the starting answers and three IDs", () => {
    const data = datasetFromWizard(answers({ people: [full("1"), full("2"), part("3")] }));
    const from = "2026-03-01";
    expect(data).toEqual({
      ...emptyDataset(),
      settings: { ...defaultSettings, wizardDone: true },
      shifts: ["A", "B", "B2", "C"].map((code, i) => ({
        id: i + 1,
        code,
        label: code,
        startTime: null,
        endTime: null,
        printOrder: i + 1,
        active: true,
      })),
      people: [
        { id: 1, badge: "1", name: null, employment: "full", active: true, notes: null },
        { id: 2, badge: "2", name: null, employment: "full", active: true, notes: null },
        { id: 3, badge: "3", name: null, employment: "part", active: true, notes: null },
      ],
      rotations: [{ id: 1, name: "2-2-3 (Pitman)", cycleLengthDays: 14, pattern: "10001100111001", anchorDate: from }],
      assignments: [1, 2].map((n) => ({
        id: n,
        personId: n,
        rotationId: 1,
        shiftId: 1,
        phase: 0,
        crewLabel: "Y",
        effectiveFrom: from,
        effectiveTo: null,
      })),
    });
  });

  it.each([
    ["trimmed subtitle", { subtitle: "  Night desk  " }, { subtitle: "Night desk" }],
    ["blank subtitle", { subtitle: "   " }, { subtitle: "Schedule" }],
    ["empty subtitle", { subtitle: "" }, { subtitle: "Schedule" }],
    ["paper and names", { paper: "legal", showPeopleBy: "name" as const }, { paper: "legal", showPeopleBy: "name" }],
  ])("settings: %s; every other setting keeps its default", (_, patch, expected) => {
    expect(datasetFromWizard(answers(patch)).settings).toEqual({ ...defaultSettings, wizardDone: true, ...expected });
  });

  it("starts a reopened wizard's settings from defaults, dropping the backup folder and formats", () => {
    const current = { ...defaultSettings, subtitle: "Ward 4", titleFormat: "{M}/{YY}", backupFolder: "/mnt/usb", wizardDone: true };
    const data = datasetFromWizard(initialAnswers(current, "2026-03"));
    expect(data.settings).toEqual({ ...defaultSettings, subtitle: "Ward 4", wizardDone: true });
  });

  it.each([
    ["trims and drops blanks", [" A ", "", "B2 ", "  "], ["A", "B2"]],
    ["keeps duplicates", ["A", " A"], ["A", "A"]],
    ["none at all", [], []],
  ])("shift codes: %s", (_, shifts, codes) => {
    const data = datasetFromWizard(answers({ shifts }));
    expect(data.shifts.map((s) => [s.id, s.code, s.label, s.printOrder])).toEqual(codes.map((c, i) => [i + 1, c, c, i + 1]));
  });

  it.each<[string, WizardAnswers["showPeopleBy"], WizardPerson[], [string, string | null][]]>([
    ["by ID drops a row with a name and no ID", "id", [full("", "Ann"), full(" 7 ", " Bo ")], [["7", "Bo"]]],
    ["by name drops a row with an ID and no name", "name", [full("5"), full("", "Ann")], [["~1", "Ann"]]],
    ["by name keeps the first of two equal names", "name", [full("", "Ann"), full("", " Ann ")], [["~1", "Ann"]]],
    ["by ID keeps the first of two equal IDs", "id", [full("7", "Ann"), full(" 7", "Bo")], [["7", "Ann"]]],
    ["an ID and a name-only row share a key", "name", [full("Ann", "X"), full("", "Ann")], [["Ann", "X"]]],
    [
      "placeholders count kept people only",
      "name",
      [full("", ""), full("", "Cy"), full("9", "Di"), full("", "Ed")],
      [["~1", "Cy"], ["9", "Di"], ["~3", "Ed"]],
    ],
  ])("people: %s", (_, showPeopleBy, people, kept) => {
    const data = datasetFromWizard(answers({ showPeopleBy, people }));
    expect(data.people.map((p) => [p.badge, p.name])).toEqual(kept);
    expect(data.people.map((p) => p.id)).toEqual(kept.map((_, i) => i + 1));
  });

  it.each([
    ["a known preset", "weekdays", "2026-02-01", rotationPresets[4], "2026-02-01"],
    ["an unknown preset falls back to the first", "nope", "2026-02-01", rotationPresets[0], "2026-02-01"],
    ["an empty start date", "four-on-four-off", "", rotationPresets[3], "2026-01-01"],
  ])("rotation: %s", (_, presetId, anchor, preset, anchorDate) => {
    const data = datasetFromWizard(answers({ presetId, anchor, people: [full("1")] }));
    expect(data.rotations).toEqual([
      { id: 1, name: preset.name, cycleLengthDays: preset.cycleLengthDays, pattern: preset.pattern, anchorDate },
    ]);
    expect(data.assignments.map((a) => a.effectiveFrom)).toEqual([anchorDate]);
  });

  const crewsYX = [
    { label: "Y", phase: 0 },
    { label: "X", phase: 7 },
  ];
  type Row = Pick<Assignment, "personId" | "shiftId" | "phase" | "crewLabel">;
  it.each<[string, Partial<WizardAnswers>, Row[]]>([
    [
      "a chosen crew and shift",
      { assigned: { "2": { crew: "X", shift: "B2" } } },
      [
        { personId: 1, shiftId: 1, phase: 0, crewLabel: "Y" },
        { personId: 2, shiftId: 3, phase: 7, crewLabel: "X" },
      ],
    ],
    [
      "a crew no longer present falls back to the first crew",
      { crews: [{ label: "A", phase: 3 }], assigned: { "1": { crew: "X", shift: "C" } } },
      [
        { personId: 1, shiftId: 4, phase: 3, crewLabel: "A" },
        { personId: 2, shiftId: 1, phase: 3, crewLabel: "A" },
      ],
    ],
    [
      "a chosen code that no longer exists gives no assignment",
      { shifts: ["A", "B"], assigned: { "1": { crew: "Y", shift: "C" } } },
      [{ personId: 2, shiftId: 1, phase: 0, crewLabel: "Y" }],
    ],
    ["no codes at all gives none", { shifts: ["  "] }, []],
    ["no crews gives none", { crews: [] }, []],
    [
      "an unnamed crew stores no label",
      { crews: [{ label: "", phase: 2 }] },
      [
        { personId: 1, shiftId: 1, phase: 2, crewLabel: null },
        { personId: 2, shiftId: 1, phase: 2, crewLabel: null },
      ],
    ],
    [
      "a duplicated code names its later shift",
      { shifts: ["A", "B", " A"], assigned: { "2": { crew: "Y", shift: "B" } } },
      [
        { personId: 1, shiftId: 3, phase: 0, crewLabel: "Y" },
        { personId: 2, shiftId: 2, phase: 0, crewLabel: "Y" },
      ],
    ],
    ["a part-timer gets none, even when chosen", { assigned: { "3": { crew: "X", shift: "A" } }, people: [part("3")] }, []],
  ])("assignments: %s", (_, patch, expected) => {
    const data = datasetFromWizard(answers({ crews: crewsYX, people: [full("1"), full("2"), part("3")], ...patch }));
    expect(data.assignments.map(({ personId, shiftId, phase, crewLabel }) => ({ personId, shiftId, phase, crewLabel }))).toEqual(
      expected,
    );
    expect(data.assignments.map((a) => [a.id, a.rotationId, a.effectiveTo])).toEqual(expected.map((_, i) => [i + 1, 1, null]));
  });

  it("finds a name-only full-timer's choice under the name", () => {
    const data = datasetFromWizard(
      answers({ showPeopleBy: "name", people: [full("", " Ann ")], assigned: { Ann: { crew: "X", shift: "C" } } }),
    );
    expect(data.assignments).toMatchObject([{ personId: 1, shiftId: 4, crewLabel: "X", phase: 7 }]);
  });

  type RuleRow = Pick<WeekdayRule, "personId" | "weekday" | "kind" | "shiftId">;
  it.each<[string, WizardAnswers["rules"], RuleRow[]]>([
    [
      "works and off, with the shift of the code",
      [
        { id: "2", weekday: 3, kind: "always_works", shift: "B" },
        { id: "1", weekday: 0, kind: "always_off", shift: "A" },
      ],
      [
        { personId: 2, weekday: 3, kind: "always_works", shiftId: 2 },
        { personId: 1, weekday: 0, kind: "always_off", shiftId: null },
      ],
    ],
    ["a deleted code gives no shift", [{ id: "1", weekday: 5, kind: "always_works", shift: "Q" }], [{ personId: 1, weekday: 5, kind: "always_works", shiftId: null }]],
    [
      "a rule of a deleted or renamed person is dropped",
      [
        { id: "9", weekday: 1, kind: "always_off", shift: "" },
        { id: " 2 ", weekday: 2, kind: "always_off", shift: "" },
      ],
      [{ personId: 2, weekday: 2, kind: "always_off", shiftId: null }],
    ],
    [
      "a person without an ID is found by name",
      [{ id: "Cy", weekday: 6, kind: "always_works", shift: "C" }],
      [{ personId: 3, weekday: 6, kind: "always_works", shiftId: 4 }],
    ],
    [
      "a dropped row's key finds nobody",
      [{ id: "Di", weekday: 6, kind: "always_off", shift: "" }],
      [],
    ],
  ])("weekday rules: %s", (_, rules, expected) => {
    const people = [full("1", "Ann"), full("2", "Bo"), part("", "Cy"), part("", "")];
    const data = datasetFromWizard(answers({ showPeopleBy: "name", people, rules, anchor: "2026-04-05" }));
    expect(data.weekdayRules.map(({ personId, weekday, kind, shiftId }) => ({ personId, weekday, kind, shiftId }))).toEqual(
      expected,
    );
    expect(data.weekdayRules.map((r) => [r.id, r.effectiveFrom, r.effectiveTo])).toEqual(
      expected.map((_, i) => [i + 1, "2026-04-05", null]),
    );
  });

  it("gives rules the fallback start date when the start date is empty", () => {
    const data = datasetFromWizard(answers({ people: [full("1")], anchor: "", rules: [{ id: "1", weekday: 1, kind: "always_off", shift: "" }] }));
    expect(data.weekdayRules[0].effectiveFrom).toBe("2026-01-01");
  });
});

describe("skipDataset", () => {
  it.each([
    ["spaces stay as typed", "   ", "letter", "   "],
    ["an empty subtitle becomes Schedule", "", "legal", "Schedule"],
    ["text is not trimmed", " Ward 4 ", "letter", " Ward 4 "],
  ])("%s", (_, subtitle, paper, stored) => {
    const data = skipDataset(subtitle, paper);
    expect(data).toEqual({
      ...emptyDataset(),
      settings: { ...defaultSettings, wizardDone: true, subtitle: stored, paper },
      shifts: datasetFromWizard(answers({ shifts: ["A", "B", "B2", "C"] })).shifts,
    });
    expect(data.settings.showPeopleBy).toBe("id");
  });
});
