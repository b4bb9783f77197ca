import { describe, expect, it } from "vitest";
import { emptyDataset, rotationPresets } from "../engine";
import { assignment, rotation } from "../engine/testkit";
import type { Rotation } from "../engine/types";
import {
  cycleLengthFromInput,
  deleteRotation,
  newRotation,
  newRotationAnchor,
  peopleCountText,
  peopleOnRotation,
  resizePattern,
  rotationBlurb,
  rotationInUseText,
  togglePatternDay,
  uniqueRotationName,
} from "./rotationRules";

const named = (id: number, name: string, over: Partial<Rotation> = {}): Rotation => ({ ...rotation(id), name, ...over });
const pitman = rotationPresets[0];

describe("people on a rotation", () => {
  const assignments = [
    assignment(1, 7, 1, { rotationId: 2 }),
    assignment(2, 7, 2, { rotationId: 2 }),
    assignment(3, 8, 1, { rotationId: 1 }),
    assignment(4, 9, 1, { rotationId: 1 }),
  ];
  it.each([
    [2, 1, "1 person", "1 person uses this rotation. Remove those assignments before deleting it."],
    [1, 2, "2 people", "2 people use this rotation. Remove those assignments before deleting it."],
    [3, 0, "No one", null],
  ])("rotation %i counts distinct people", (rotationId, n, countText, inUse) => {
    expect(peopleOnRotation(assignments, rotationId)).toBe(n);
    expect(peopleCountText(n)).toBe(countText);
    if (inUse) expect(rotationInUseText(n)).toBe(inUse);
  });
});

describe("rotationBlurb", () => {
  it.each([
    ["a preset's pattern under another name", named(1, "Crew A", { pattern: pitman.pattern }), pitman.blurb],
    ["the weekday preset's pattern", named(1, "x", { pattern: "0111110", cycleLengthDays: 3 }), rotationPresets[4].blurb],
    ["a preset's name with another pattern", named(1, pitman.name, { pattern: "10001100111000", cycleLengthDays: 14 }), "Custom pattern, 14 days."],
    ["a pattern longer than its stored length", named(1, "x", { pattern: "1010", cycleLengthDays: 9 }), "Custom pattern, 4 days."],
    ["an empty pattern", named(1, "x", { pattern: "", cycleLengthDays: 9 }), "Custom pattern, 9 days."],
  ])("of %s", (_case, r, blurb) => {
    expect(rotationBlurb(r)).toBe(blurb);
  });
});

describe("uniqueRotationName", () => {
  it.each([
    ["a free name", ["A"], "New rotation", "New rotation"],
    ["a taken name", ["New rotation"], "New rotation", "New rotation (2)"],
    ["a gap in the numbers", ["X", "X (2)", "X (4)"], "X", "X (3)"],
    ["the next free number", ["X", "X (2)", "X (3)"], "X", "X (4)"],
    ["a name differing in case", ["new rotation"], "New rotation", "New rotation"],
    ["a numbered name taken but not the bare one", ["X (2)"], "X", "X"],
  ])("gives %s", (_case, names, name, expected) => {
    expect(uniqueRotationName(names.map((n, i) => named(i + 1, n)), name)).toBe(expected);
  });
});

describe("newRotation", () => {
  it("from a preset twice: the second is numbered, both take the given anchor", () => {
    const first = newRotation([], pitman, "2026-01-05");
    expect(first).toEqual({ id: 1, name: "2-2-3 (Pitman)", cycleLengthDays: 14, pattern: "10001100111001", anchorDate: "2026-01-05" });
    const second = newRotation([first], pitman, "2026-01-05");
    expect(second).toEqual({ ...first, id: 2, name: "2-2-3 (Pitman) (2)" });
  });

  it("blank: a week of off days whose blurb is custom", () => {
    const blank = newRotation([named(4, "New rotation"), named(0, "Zero")], null, "2025-01-01");
    expect(blank).toEqual({ id: 5, name: "New rotation (2)", cycleLengthDays: 7, pattern: "0000000", anchorDate: "2025-01-01" });
    expect(rotationBlurb(blank)).toBe("Custom pattern, 7 days.");
  });

  it.each([
    ["the first rotation's start", [named(2, "B", { anchorDate: "2024-03-03" }), named(1, "A", { anchorDate: "2020-01-01" })], "2024-03-03"],
    ["January 1 of this year without rotations", [], "2026-01-01"],
  ])("is anchored at %s", (_case, rotations, anchor) => {
    expect(newRotationAnchor(rotations, "2026-12-14")).toBe(anchor);
  });
});

describe("length and pattern", () => {
  it.each([
    ["10", 10],
    ["7", 7],
    ["", 1],
    ["0", 1],
    ["abc", 1],
    ["99", 56],
    ["56", 56],
    ["-3", 1],
    ["2.5", 2],
    ["0.5", 1],
    ["1e3", 56],
  ])("typed %j gives %i days", (typed, n) => {
    expect(cycleLengthFromInput(typed)).toBe(n);
  });

  it.each([
    ["0111110", 10, "0111110000"],
    ["0111110000", 7, "0111110"],
    ["0111110", 1, "0"],
    ["", 3, "000"],
  ])("%s resized to %i is %s", (pattern, n, resized) => {
    expect(resizePattern(pattern, n)).toBe(resized);
  });

  it.each([
    ["0000000", 0, "1000000"],
    ["1000000", 0, "0000000"],
    ["0111110", 6, "0111111"],
    ["01x", 2, "011"],
  ])("flipping day %s at %i gives %s", (pattern, index, flipped) => {
    expect(togglePatternDay(pattern, index)).toBe(flipped);
  });
});

describe("deleteRotation", () => {
  const data = () => {
    const d = emptyDataset();
    d.rotations = [named(1, "A"), named(2, "B"), named(3, "C")];
    d.assignments = [assignment(1, 5, 1, { rotationId: 2 }), assignment(2, 5, 1, { rotationId: 2 })];
    return d;
  };

  it.each([
    ["an unused rotation", 3, true, [1, 2]],
    ["a rotation someone is on", 2, false, [1, 2, 3]],
    ["an id that is not there", 9, false, [1, 2, 3]],
  ])("removes %s only when nobody is on it", (_case, id, removed, left) => {
    const d = data();
    expect(deleteRotation(d, id)).toBe(removed);
    expect(d.rotations.map((r) => r.id)).toEqual(left);
    expect(d.assignments).toHaveLength(2);
  });
});
