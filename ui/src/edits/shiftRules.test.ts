import { describe, expect, it } from "vitest";
import { shift } from "../engine/testkit";
import type { Shift } from "../engine/types";
import { byPrintOrder, firstSelectedShift, moveShift, newShift, shiftName, shiftTimesText } from "./shiftRules";

const codes = (shifts: readonly Shift[]) => shifts.map((s) => s.code);

describe("byPrintOrder", () => {
  it("sorts by printOrder and keeps list order for equal values", () => {
    const list = [shift(1, "C", { printOrder: 3 }), shift(2, "A", { printOrder: 1 }), shift(3, "B2", { printOrder: 2 }), shift(4, "B1", { printOrder: 2 })];
    expect(codes(byPrintOrder(list))).toEqual(["A", "B2", "B1", "C"]);
    expect(codes(list)).toEqual(["C", "A", "B2", "B1"]);
  });
});

describe("newShift", () => {
  const existing = [shift(1, "A", { printOrder: 1 }), shift(4, "B", { printOrder: 5, active: false }), shift(2, "C", { printOrder: 2 })];

  it.each([
    ["an empty list", [], "D", { id: 1, code: "D", printOrder: 1 }],
    ["orders 1, 2 and 5, one of them inactive", existing, "D", { id: 5, code: "D", printOrder: 6 }],
    ["a code in another case", existing, "a", { id: 5, code: "a", printOrder: 6 }],
    ["blanks around the code", existing, "  N  ", { id: 5, code: "N", printOrder: 6 }],
    ["only negative orders", [shift(1, "A", { printOrder: -4 })], "D", { id: 2, code: "D", printOrder: 1 }],
  ])("after %s", (_case, list, typed, expected) => {
    expect(newShift(list, typed)).toEqual({ ...expected, label: expected.code, startTime: null, endTime: null, active: true });
  });

  it.each([
    ["empty", ""],
    ["blanks only", "   "],
    ["an exact duplicate", "A"],
    ["a duplicate once trimmed", " A "],
    ["the code of an inactive shift", "B"],
  ])("refuses %s", (_case, typed) => {
    expect(newShift(existing, typed)).toBeNull();
  });
});

describe("moveShift", () => {
  // Active C(3) A(1) B(2), inactive X(1) Y(4): the inactive group is never touched by active moves.
  const group = () => [
    shift(1, "C", { printOrder: 3 }),
    shift(2, "A", { printOrder: 1 }),
    shift(3, "X", { printOrder: 1, active: false }),
    shift(4, "B", { printOrder: 2 }),
    shift(5, "Y", { printOrder: 4, active: false }),
  ];
  const orders = (list: Shift[]) => Object.fromEntries(list.map((s) => [s.code, s.printOrder]));

  it.each([
    ["B up past A", 4, "up" as const, true, { C: 3, A: 2, X: 1, B: 1, Y: 4 }],
    ["B down past C", 4, "down" as const, true, { C: 2, A: 1, X: 1, B: 3, Y: 4 }],
    ["the first active shift up", 2, "up" as const, false, { C: 3, A: 1, X: 1, B: 2, Y: 4 }],
    ["the last active shift down", 1, "down" as const, false, { C: 3, A: 1, X: 1, B: 2, Y: 4 }],
    ["X down within the inactive group", 3, "down" as const, true, { C: 3, A: 1, X: 4, B: 2, Y: 1 }],
    ["an unknown id", 9, "up" as const, false, { C: 3, A: 1, X: 1, B: 2, Y: 4 }],
  ])("%s", (_case, id, direction, moved, expected) => {
    const list = group();
    expect(moveShift(list, id, direction)).toBe(moved);
    expect(orders(list)).toEqual(expected);
  });

  it("exchanging equal orders leaves the print order as it was", () => {
    const list = [shift(1, "A", { printOrder: 2 }), shift(2, "B", { printOrder: 2 })];
    expect(moveShift(list, 1, "down")).toBe(true);
    expect(codes(byPrintOrder(list))).toEqual(["A", "B"]);
  });
});

describe("row texts", () => {
  it.each([
    [null, null, "No times"],
    ["", "", "No times"],
    ["07:00", null, "07:00"],
    [null, "15:00", "15:00"],
    ["07:00", "15:00", "07:00–15:00"],
  ])("times %s and %s read %s", (startTime, endTime, text) => {
    expect(shiftTimesText(shift(1, "D", { startTime, endTime }))).toBe(text);
  });

  it.each([
    ["  Day  ", "D", "Day"],
    ["   ", "D", "D"],
    [null, "D", "D"],
    [null, "", "Untitled"],
  ])("label %j with code %j is named %s", (label, code, name) => {
    expect(shiftName(shift(1, code, { label }))).toBe(name);
  });
});

describe("firstSelectedShift", () => {
  it.each([
    ["the first active shift in list order", [shift(3, "X", { active: false }), shift(2, "B"), shift(1, "A")], 2],
    ["the first shift when none is active", [shift(3, "X", { active: false }), shift(2, "Y", { active: false })], 3],
    ["none without shifts", [], null],
  ])("is %s", (_case, list, id) => {
    expect(firstSelectedShift(list)).toBe(id);
  });
});
