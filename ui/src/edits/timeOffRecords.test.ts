import { describe, expect, it } from "vitest";
import type { TimeOff, TimeOffType } from "../engine/types";
import { canAddTimeOff, datesText, entriesLatestFirst, newTimeOff, newTimeOffType, type TimeOffForm } from "./timeOffRecords";

const entry = (id: number, startDate: string, endDate = startDate, note: string | null = null): TimeOff => ({
  id, personId: 1, typeId: 1, startDate, endDate, note,
});
const form = (change: Partial<TimeOffForm> = {}): TimeOffForm => ({
  personId: 4, typeId: 2, start: "2026-03-02", end: "2026-03-10", note: "", ...change,
});

describe("newTimeOff", () => {
  it.each([
    ["dates in order", form(), { startDate: "2026-03-02", endDate: "2026-03-10", note: null }],
    ["reversed dates are swapped", form({ start: "2026-03-10", end: "2026-03-02" }), { startDate: "2026-03-02", endDate: "2026-03-10" }],
    ["equal dates give one day", form({ start: "2026-03-05", end: "2026-03-05" }), { startDate: "2026-03-05", endDate: "2026-03-05" }],
    ["reversed across a year end", form({ start: "2027-01-02", end: "2026-12-30" }), { startDate: "2026-12-30", endDate: "2027-01-02" }],
    ["a note of blanks is null", form({ note: "  \t " }), { note: null }],
    ["a note is trimmed", form({ note: "  dentist, pm  " }), { note: "dentist, pm" }],
    ["no chosen type is 0", form({ typeId: null }), { typeId: 0 }],
    ["the chosen person and type", form({ personId: 7, typeId: 3 }), { personId: 7, typeId: 3 }],
  ])("%s", (_name, input, expected) => {
    const written = newTimeOff([entry(3, "2026-01-01"), entry(9, "2026-01-02")], { ...input, personId: input.personId ?? 0 });
    expect(written).toMatchObject({ id: 10, ...expected });
    expect(Object.keys(written)).toEqual(["id", "personId", "typeId", "startDate", "endDate", "note"]);
  });

  it("numbers the first entry 1", () => {
    expect(newTimeOff([], { ...form(), personId: 4 }).id).toBe(1);
  });
});

describe("canAddTimeOff", () => {
  it.each([
    [form(), true],
    [form({ typeId: null }), true],
    [form({ personId: null }), false],
    [form({ start: "" }), false],
    [form({ end: "" }), false],
  ])("%o -> %s", (input, expected) => {
    expect(canAddTimeOff(input)).toBe(expected);
  });
});

describe("newTimeOffType", () => {
  const types: TimeOffType[] = [{ id: 2, code: "VAC", printLabel: "Vacation" }];
  it.each([
    ["code with blanks and no label", "  SICK ", "", { id: 3, code: "SICK", printLabel: "SICK" }],
    ["label of blanks falls back to the code", "SICK", "   ", { id: 3, code: "SICK", printLabel: "SICK" }],
    ["label trimmed", "TRN", "  Training ", { id: 3, code: "TRN", printLabel: "Training" }],
    ["a code differing only in case is new", "vac", "", { id: 3, code: "vac", printLabel: "vac" }],
    ["a taken code adds nothing", "VAC", "Other", null],
    ["a taken code typed with blanks adds nothing", " VAC ", "", null],
    ["an empty code adds nothing", "", "Label", null],
    ["a code of blanks adds nothing", "   ", "Label", null],
  ])("%s", (_name, code, label, expected) => {
    expect(newTimeOffType(types, code, label)).toEqual(expected);
  });
});

describe("entry table", () => {
  it("lists the latest start first and keeps dataset order among equal starts", () => {
    const list = [entry(1, "2026-05-01"), entry(2, "2026-04-15"), entry(3, "2026-05-01"), entry(4, "2026-12-31"), entry(5, "2025-05-01")];
    expect(entriesLatestFirst(list).map((e) => e.id)).toEqual([4, 1, 3, 2, 5]);
    expect(list.map((e) => e.id)).toEqual([1, 2, 3, 4, 5]);
  });

  it.each([
    [entry(1, "2026-03-02", "2026-03-10"), "2026-03-02 – 2026-03-10"],
    [entry(1, "2026-03-02", "2026-03-10", "flu"), "2026-03-02 – 2026-03-10 · flu"],
    [entry(1, "2026-03-02", "2026-03-02", ""), "2026-03-02 – 2026-03-02"],
  ])("dates cell of %o", (e, text) => {
    expect(datesText(e)).toBe(text);
  });
});
