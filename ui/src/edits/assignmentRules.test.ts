import { describe, expect, it } from "vitest";
import { emptyDataset, rotationPresets } from "../engine";
import type { Assignment, Dataset, Rotation } from "../engine/types";
import {
  anchorForNewRotation,
  patchAssignment,
  phaseFromBox,
  resolveRotationOption,
  rotationOptions,
  type AssignmentChanges,
  type RotationOption,
} from "./assignmentRules";

const PITMAN = "10001100111001";
const PRESET_NAMES = rotationPresets.map((p) => p.name);

const rotation = (id: number, name: string, pattern: string, anchorDate = "2026-01-04"): Rotation => ({
  id,
  name,
  cycleLengthDays: pattern.length,
  pattern,
  anchorDate,
});

const presetOption = (presetId: string, rotations: Rotation[]): RotationOption => {
  const option = rotationOptions(rotations).find((o) => o.presetId === presetId);
  if (!option) throw new Error(`no option ${presetId}`);
  return option;
};

describe("rotationOptions", () => {
  it("always begins with the five presets under their own names", () => {
    const options = rotationOptions([rotation(1, "2-2-3 (Pitman)", PITMAN)]);
    expect(options.map((o) => o.label)).toEqual([
      "2-2-3 (Pitman)",
      "3 on / 4 off, 4 on / 3 off",
      "Week on / week off",
      "4-on-4-off",
      "Fixed weekdays (Mon\u2013Fri)",
    ]);
    expect(options.map((o) => [o.key, o.presetId, o.rotationId])).toEqual([
      ["pitman", "pitman", 1],
      ["three-four", "three-four", null],
      ["week-on-week-off", "week-on-week-off", null],
      ["four-on-four-off", "four-on-four-off", null],
      ["weekdays", "weekdays", null],
    ]);
  });

  it.each([
    {
      what: "a renamed rotation still binds its preset by pattern and is not listed under its own name",
      rotations: [rotation(4, "Crew swing", PITMAN)],
      bound: [4, null, null, null, null],
      custom: [],
    },
    {
      what: "a second rotation with the same pattern is listed under its own name",
      rotations: [rotation(2, "A crews", PITMAN), rotation(5, "B crews", PITMAN)],
      bound: [2, null, null, null, null],
      custom: [["custom-5", "B crews", 5]],
    },
    {
      what: "a rotation named after one preset but holding another's pattern binds to the earlier preset",
      rotations: [rotation(3, "4-on-4-off", PITMAN)],
      bound: [3, null, null, null, null],
      custom: [],
    },
    {
      what: "a preset binds the first match in dataset order, by pattern or by name",
      rotations: [rotation(1, "Mixed", "11110000"), rotation(2, "4-on-4-off", "1")],
      bound: [null, null, null, 1, null],
      custom: [["custom-2", "4-on-4-off", 2]],
    },
    {
      what: "a rotation bound by an earlier preset is skipped, and the later preset binds the next match",
      rotations: [rotation(1, "2-2-3 (Pitman)", "11110000"), rotation(2, "4-on-4-off", "1")],
      bound: [1, null, null, 2, null],
      custom: [],
    },
    {
      what: "other rotations follow in dataset order",
      rotations: [rotation(9, "Nights", "1100"), rotation(3, "Weekdays", "0111110"), rotation(2, "Days", "10")],
      bound: [null, null, null, null, 3],
      custom: [
        ["custom-9", "Nights", 9],
        ["custom-2", "Days", 2],
      ],
    },
    { what: "an empty list gives only the presets", rotations: [], bound: [null, null, null, null, null], custom: [] },
  ])("$what", ({ rotations, bound, custom }) => {
    const options = rotationOptions(rotations);
    expect(options.slice(0, 5).map((o) => o.label)).toEqual(PRESET_NAMES);
    expect(options.slice(0, 5).map((o) => o.rotationId)).toEqual(bound);
    expect(options.slice(5).map((o) => [o.key, o.label, o.rotationId])).toEqual(custom);
    expect(options.slice(5).every((o) => o.presetId === null)).toBe(true);
  });
});

describe("resolveRotationOption", () => {
  it("uses the bound rotation and hands back the same list", () => {
    const rotations = [rotation(1, "Nights", "1100"), rotation(2, "Pitman", PITMAN)];
    const result = resolveRotationOption(rotations, presetOption("pitman", rotations), "2030-01-01");
    expect(result.rotationId).toBe(2);
    expect(result.rotations).toBe(rotations);
  });

  it("uses a custom rotation by its id", () => {
    const rotations = [rotation(7, "Nights", "1100")];
    const result = resolveRotationOption(rotations, rotationOptions(rotations)[5], "2030-01-01");
    expect(result).toEqual({ rotations, rotationId: 7 });
  });

  it("makes the preset's rotation with the anchor date when nothing matches, leaving the given list alone", () => {
    const rotations = [rotation(1, "2-2-3 (Pitman)", PITMAN), rotation(4, "Nights", "1100")];
    const result = resolveRotationOption(rotations, presetOption("four-on-four-off", rotations), "2025-06-01");
    expect(result.rotationId).toBe(5);
    expect(result.rotations).toEqual([
      ...rotations,
      { id: 5, name: "4-on-4-off", cycleLengthDays: 8, pattern: "11110000", anchorDate: "2025-06-01" },
    ]);
    expect(rotations).toHaveLength(2);
  });

  it("finds a rotation bound to another preset by the chosen preset's name instead of making one", () => {
    const rotations = [rotation(3, "4-on-4-off", PITMAN)];
    const option = presetOption("four-on-four-off", rotations);
    expect(option.rotationId).toBeNull();
    expect(resolveRotationOption(rotations, option, "2025-06-01")).toEqual({ rotations, rotationId: 3 });
  });

  it("finds a rotation made earlier by the same choice", () => {
    const first = resolveRotationOption([], presetOption("weekdays", []), "2026-01-04");
    expect(first.rotationId).toBe(1);
    const again = resolveRotationOption(first.rotations, presetOption("weekdays", first.rotations), "2027-01-01");
    expect(again).toEqual({ rotations: first.rotations, rotationId: 1 });
  });

  it("makes a new rotation for a preset whose bound rotation is no longer in the list", () => {
    const stale: RotationOption = { key: "pitman", label: "2-2-3 (Pitman)", rotationId: 8, presetId: "pitman" };
    const result = resolveRotationOption([rotation(2, "Nights", "1100")], stale, "2026-02-01");
    expect(result.rotationId).toBe(3);
    expect(result.rotations[1]).toMatchObject({ id: 3, name: "2-2-3 (Pitman)", pattern: PITMAN, cycleLengthDays: 14 });
  });

  it("gives no id for a custom option whose rotation is gone", () => {
    const rotations = [rotation(2, "Nights", "1100")];
    const gone: RotationOption = { key: "custom-8", label: "Old", rotationId: 8, presetId: null };
    expect(resolveRotationOption(rotations, gone, "2026-02-01")).toEqual({ rotations, rotationId: null });
  });
});

describe("anchorForNewRotation", () => {
  const assignment = { rotationId: 2, effectiveFrom: "2026-01-01" } as Assignment;
  it.each([
    { what: "the current rotation's anchor", rotations: [rotation(1, "A", "1", "2020-01-05"), rotation(2, "B", "1", "2021-03-07")], anchor: "2021-03-07" },
    { what: "the first rotation's when the current one is gone", rotations: [rotation(1, "A", "1", "2020-01-05")], anchor: "2020-01-05" },
    { what: "the assignment's From without rotations", rotations: [], anchor: "2026-01-01" },
  ])("$what", ({ rotations, anchor }) => {
    expect(anchorForNewRotation(rotations, assignment)).toBe(anchor);
  });
});

describe("patchAssignment", () => {
  const stored: Assignment = {
    id: 4,
    personId: 1,
    rotationId: 1,
    shiftId: 1,
    phase: 2,
    crewLabel: "Y",
    effectiveFrom: "2026-01-01",
    effectiveTo: "2026-12-31",
  };
  const withAssignment = (): Dataset => {
    const d = emptyDataset();
    d.assignments = [{ ...stored, id: 3, phase: 9 }, { ...stored }];
    return d;
  };

  it.each<{ changes: AssignmentChanges; written: Partial<Assignment> }>([
    { changes: { rotationId: 5 }, written: { rotationId: 5 } },
    { changes: { rotationId: null }, written: {} },
    { changes: { rotationId: undefined }, written: {} },
    { changes: { shiftId: 3 }, written: { shiftId: 3 } },
    { changes: { shiftId: null }, written: {} },
    { changes: { phase: -3 }, written: { phase: -3 } },
    { changes: { phase: 0 }, written: { phase: 0 } },
    { changes: { phase: Number.NaN }, written: {} },
    { changes: { phase: Number.POSITIVE_INFINITY }, written: {} },
    { changes: { phase: null }, written: {} },
    { changes: { crewLabel: "B" }, written: { crewLabel: "B" } },
    { changes: { crewLabel: null }, written: { crewLabel: null } },
    { changes: { crewLabel: undefined }, written: { crewLabel: null } },
    { changes: { effectiveFrom: "2026-03-01" }, written: { effectiveFrom: "2026-03-01" } },
    { changes: { effectiveFrom: "" }, written: {} },
    { changes: { effectiveFrom: null }, written: {} },
    { changes: { effectiveTo: "2027-01-31" }, written: { effectiveTo: "2027-01-31" } },
    { changes: { effectiveTo: "" }, written: { effectiveTo: null } },
    { changes: { effectiveTo: null }, written: { effectiveTo: null } },
    { changes: { phase: 1, crewLabel: "", effectiveTo: "" }, written: { phase: 1, crewLabel: "", effectiveTo: null } },
  ])("$changes writes $written", ({ changes, written }) => {
    const d = withAssignment();
    patchAssignment(d, 4, changes);
    expect(d.assignments[1]).toEqual({ ...stored, ...written });
    expect(d.assignments[0]).toEqual({ ...stored, id: 3, phase: 9 });
  });

  it("changes nothing when no assignment has the id", () => {
    const d = withAssignment();
    patchAssignment(d, 99, { phase: 1, crewLabel: null, effectiveTo: null });
    expect(d).toEqual(withAssignment());
  });
});

describe("phaseFromBox", () => {
  it.each([
    ["", 0],
    ["  ", 0],
    ["0", 0],
    ["7", 7],
    ["-3", -3],
    ["1.5", null],
    ["1e21", null],
    ["9007199254740993", null],
    ["abc", null],
  ])("%j gives %j", (text, phase) => {
    expect(phaseFromBox(text)).toBe(phase);
  });
});
