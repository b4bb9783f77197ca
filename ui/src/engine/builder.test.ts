import { describe, expect, it } from "vitest";
import { buildMonth, buildMonthLookups, formatOpenLabel, resolveDay } from "./index";
import type { BuiltDay, Dataset, ScheduleFlag } from "./index";
import { assignment, dataset, event, override, person, rotation, rule, shift, timeOff } from "./testkit";

const WEDNESDAY = "2024-01-03";

function dayOf(data: Dataset, date = WEDNESDAY): BuiltDay {
  const built = buildMonth(data, date.slice(0, 7));
  return built.days.find((day) => day.date === date) as BuiltDay;
}

const texts = (day: BuiltDay) => day.lines.map((line) => line.text);
const slotPeople = (day: BuiltDay) => day.slots.map((slot) => slot.personIds);
const kinds = (flags: ScheduleFlag[]) => flags.map((flag) => flag.kind);

describe("formatOpenLabel", () => {
  it.each([
    ["Open {shift}", "D", "Open D"],
    ["Nobody", "D", "Nobody"],
    ["{shift}/{shift}", "B2", "B2/B2"],
    ["Open {shift}", "$&", "Open $&"],
    ["Gap {shift} $1", "N", "Gap N $1"],
  ])("%s with %s gives %s", (label, code, text) => {
    expect(formatOpenLabel(label, code)).toBe(text);
  });
});

describe("slots and conflicts", () => {
  const people = [person(1, "B"), person(2, "A"), person(3, "C"), person(4, "10"), person(5, "9")];

  it("an unstaffed active shift is an open slot with its line, flag, gap and entry", () => {
    const data = dataset({ shifts: [shift(1, "D")], settings: { openLabel: "Open {shift}" } as Dataset["settings"] });
    const built = buildMonth(data, "2024-01");
    const day = built.days[2];
    expect(day.slots).toEqual([{ date: WEDNESDAY, shiftId: 1, personId: null, personIds: [], status: "open", source: null, prints: true }]);
    expect(day.lines).toEqual([
      { kind: "shift", text: "Open D", bold: false, align: "left", shiftId: 1, personId: null, status: "open", source: null },
    ]);
    expect(day.flags).toEqual([{ kind: "open_slot", date: WEDNESDAY, shiftId: 1, message: "D is open" }]);
    expect("personId" in day.flags[0]).toBe(false);
    expect(built.gaps).toHaveLength(31);
    expect(built.gaps[2]).toEqual({ date: WEDNESDAY, shiftId: 1, shiftCode: "D" });
    expect(built.entries[2]).toEqual({ date: WEDNESDAY, shiftId: 1, personId: null, status: "open", source: "rotation" });
  });

  it.each<[string, number[], number[], string]>([
    ["two people", [1, 2], [2, 1], "A and B are both placed on D. Printing A."],
    ["three people", [3, 1, 2], [2, 1, 3], "A and B and C are both placed on D. Printing A."],
    ["numeric badges", [4, 5], [5, 4], "9 and 10 are both placed on D. Printing 9."],
  ])("a conflict of %s prints the first label and raises one flag", (_name, ids, ordered, message) => {
    const data = dataset({ people, shifts: [shift(1, "D")], assignments: ids.map((id, i) => assignment(i + 1, id, 1)) });
    const day = dayOf(data);
    const first = people.find((p) => p.id === ordered[0]) as (typeof people)[number];
    expect(day.slots[0]).toEqual({
      date: WEDNESDAY,
      shiftId: 1,
      personId: ordered[0],
      personIds: ordered,
      status: "conflict",
      source: "rotation",
      prints: true,
    });
    expect(day.lines[0]).toEqual({
      kind: "shift",
      text: `${first.badge} D`,
      bold: false,
      align: "left",
      shiftId: 1,
      personId: ordered[0],
      status: "conflict",
      source: "rotation",
    });
    expect(day.flags).toEqual([
      { kind: "slot_conflict", date: WEDNESDAY, shiftId: 1, personId: ordered[0], otherPersonId: ordered[1], message },
    ]);
  });

  it("orders slots by print order, then id, and leaves inactive shifts out", () => {
    const data = dataset({
      shifts: [shift(5, "E", { printOrder: 2 }), shift(3, "N", { printOrder: 9 }), shift(4, "D2", { printOrder: 2 }), shift(1, "X", { active: false, printOrder: 1 })],
    });
    const built = buildMonth(data, "2024-01");
    expect(built.days[0].slots.map((s) => s.shiftId)).toEqual([4, 5, 3]);
    expect(built.days[0].lines.map((l) => l.text)).toEqual(["Open D2", "Open E", "Open N"]);
    expect(built.entries.slice(0, 3).map((e) => e.shiftId)).toEqual([4, 5, 3]);
    expect(built.gaps).toHaveLength(93);
  });

  it("a month without active shifts has no slots, gaps or entries but keeps time-off and event lines", () => {
    const data = dataset({
      people: [person(1, "A")],
      shifts: [shift(1, "D", { active: false })],
      assignments: [assignment(1, 1, 1)],
      timeOff: [timeOff(1, 1, 1, WEDNESDAY)],
      events: [event(1, "Fair", WEDNESDAY)],
    });
    const built = buildMonth(data, "2024-01");
    expect(built.gaps).toEqual([]);
    expect(built.entries).toEqual([]);
    expect(built.flags).toEqual([]);
    expect(built.days.every((d) => d.slots.length === 0)).toBe(true);
    expect(texts(built.days[2])).toEqual(["A VAC", "Fair"]);
  });
});

describe("rotations", () => {
  it("places people only within the assignment's range, on the rotation's work days", () => {
    const data = dataset({
      people: [person(1, "A"), person(2, "B")],
      shifts: [shift(1, "D")],
      rotations: [rotation(1), rotation(2, "10", "2024-01-01")],
      assignments: [
        assignment(1, 1, 1, { effectiveFrom: "2024-01-10", effectiveTo: "2024-01-12" }),
        assignment(2, 2, 1, { rotationId: 2 }),
      ],
    });
    const built = buildMonth(data, "2024-01");
    const printed = built.days.slice(0, 13).map((d) => d.slots[0].personId);
    expect(printed).toEqual([2, null, 2, null, 2, null, 2, null, 2, 1, 1, 1, 2]);
    expect(built.days[10].slots[0].status).toBe("conflict");
  });

  it.each<[string, Partial<Dataset>]>([
    ["an inactive person", { people: [person(1, "A", { active: false })] }],
    ["a missing person", { people: [] }],
    ["a missing rotation", { rotations: [] }],
    ["a missing shift", { shifts: [shift(2, "E")] }],
  ])("an assignment of %s places nobody", (_name, parts) => {
    const data = dataset({ people: [person(1, "A")], shifts: [shift(1, "D")], assignments: [assignment(1, 1, 1)], ...parts });
    expect(dayOf(data).slots.every((s) => s.status === "open")).toBe(true);
  });

  it("a person on two shifts is double booked on the first in print order; twice on one shift is not", () => {
    const data = dataset({
      people: [person(1, "A"), person(2, "B")],
      shifts: [shift(1, "D", { printOrder: 5 }), shift(2, "E", { printOrder: 1 })],
      assignments: [assignment(1, 1, 1), assignment(2, 1, 2), assignment(3, 2, 1), assignment(4, 2, 1)],
    });
    const day = dayOf(data);
    expect(slotPeople(day)).toEqual([[1], [1, 2]]);
    expect(day.flags).toEqual([
      { kind: "double_booked", date: WEDNESDAY, personId: 1, shiftId: 2, message: "A is booked on more than one shift this day" },
      {
        kind: "slot_conflict",
        date: WEDNESDAY,
        shiftId: 1,
        personId: 1,
        otherPersonId: 2,
        message: "A and B are both placed on D. Printing A.",
      },
    ]);
    expect("otherPersonId" in day.flags[0]).toBe(false);
  });
});

describe("weekday rules", () => {
  const people = [person(1, "A"), person(2, "B"), person(3, "C"), person(4, "D")];
  const shifts = [shift(1, "S1"), shift(2, "S2")];

  it("an always-works rule moves its person and displaces the rotation people there", () => {
    const data = dataset({
      people,
      shifts,
      assignments: [assignment(1, 1, 1), assignment(2, 3, 2), assignment(3, 2, 2)],
      weekdayRules: [rule(1, 1, 3, "always_works", 2)],
    });
    const day = dayOf(data);
    expect(slotPeople(day)).toEqual([[], [1]]);
    expect(day.slots[1].source).toBe("weekday_rule");
    expect(day.lines[1].text).toBe("A S2");
    expect(day.flags).toEqual([
      { kind: "displaced", date: WEDNESDAY, shiftId: 2, personId: 2, otherPersonId: 1, message: "B was displaced from S2 by a weekday rule (A)" },
      { kind: "displaced", date: WEDNESDAY, shiftId: 2, personId: 3, otherPersonId: 1, message: "C was displaced from S2 by a weekday rule (A)" },
      { kind: "open_slot", date: WEDNESDAY, shiftId: 1, message: "S1 is open" },
    ]);
    // Other weekdays and dates outside the rule's range are untouched.
    expect(slotPeople(dayOf(data, "2024-01-04"))).toEqual([[1], [2, 3]]);
    const ended = dataset({ ...data, weekdayRules: [rule(1, 1, 3, "always_works", 2, { effectiveTo: "2024-01-02" })] });
    expect(slotPeople(dayOf(ended))).toEqual([[1], [2, 3]]);
  });

  it("a rule whose person is already on the shift displaces nobody and marks their placement", () => {
    const data = dataset({
      people,
      shifts,
      assignments: [assignment(1, 2, 2), assignment(2, 1, 2)],
      weekdayRules: [rule(1, 2, 3, "always_works", 2)],
    });
    const day = dayOf(data);
    expect(day.slots[1]).toMatchObject({ personIds: [1, 2], personId: 1, source: "rotation", status: "conflict" });
    expect(kinds(day.flags)).toEqual(["open_slot", "slot_conflict"]);
    const alone = dayOf(dataset({ ...data, assignments: [assignment(1, 2, 2)] }));
    expect(alone.slots[1]).toMatchObject({ personIds: [2], source: "weekday_rule" });
  });

  it("always-off removes silently; always-works beats always-off of the same person", () => {
    const base = { people, shifts, assignments: [assignment(1, 1, 1)] };
    const off = dayOf(dataset({ ...base, weekdayRules: [rule(1, 1, 3, "always_off", null)] }));
    expect(slotPeople(off)).toEqual([[], []]);
    expect(kinds(off.flags)).toEqual(["open_slot", "open_slot"]);
    expect(off.lines.filter((l) => l.kind !== "shift")).toEqual([]);
    const both = dayOf(dataset({ ...base, weekdayRules: [rule(1, 1, 3, "always_works", 2), rule(2, 1, 3, "always_off", null)] }));
    expect(slotPeople(both)).toEqual([[], [1]]);
  });

  it.each<[string, number | null, Partial<Dataset>, number[][]]>([
    ["an inactive shift", 2, { shifts: [shift(1, "S1"), shift(2, "S2", { active: false })] }, [[2]]],
    ["a missing shift", 9, {}, [[2], [1]]],
    ["no shift", null, {}, [[2], [1]]],
    ["an inactive person", 1, { people: [person(1, "A"), person(2, "B", { active: false }), person(3, "C")] }, [[3], [1]]],
  ])("a rule with %s does nothing", (_name, shiftId, parts, slots) => {
    const data = dataset({
      people,
      shifts,
      assignments: [assignment(1, 2, 1), assignment(2, 1, 2), assignment(3, 3, 1)],
      weekdayRules: [rule(1, 2, 3, "always_works", shiftId)],
      ...parts,
    });
    if (!parts.people) data.assignments.pop();
    const day = dayOf(data);
    expect(slotPeople(day)).toEqual(slots);
    expect(kinds(day.flags).filter((k) => k === "displaced")).toEqual([]);
  });

  it("the last always-works rule of a person decides; rules of two people on one shift both stay", () => {
    const own = dayOf(dataset({ people, shifts, weekdayRules: [rule(1, 1, 3, "always_works", 2), rule(2, 1, 3, "always_works", 1)] }));
    expect(slotPeople(own)).toEqual([[1], []]);
    const two = dayOf(
      dataset({
        people,
        shifts,
        assignments: [assignment(1, 4, 2)],
        weekdayRules: [rule(1, 2, 3, "always_works", 2), rule(2, 1, 3, "always_works", 2)],
      }),
    );
    expect(two.slots[1]).toMatchObject({ personIds: [1, 2], status: "conflict", source: "weekday_rule" });
    // Rules go in label order: A's rule displaces D, B's rule then keeps A.
    expect(two.flags.filter((f) => f.kind === "displaced")).toEqual([
      { kind: "displaced", date: WEDNESDAY, shiftId: 2, personId: 4, otherPersonId: 1, message: "D was displaced from S2 by a weekday rule (A)" },
    ]);
  });
});

describe("time off and overrides", () => {
  const people = [person(1, "A"), person(2, "B"), person(3, "C", { employment: "part" }), person(4, "Z", { active: false })];
  const shifts = [shift(1, "S1"), shift(2, "S2")];
  const base = { people, shifts, assignments: [assignment(1, 1, 1), assignment(2, 2, 2)] };

  it("time off takes a person off everything and prints a right-aligned line", () => {
    const day = dayOf(dataset({ ...base, timeOff: [timeOff(1, 1, 1, "2024-01-01", "2024-01-05")] }));
    expect(slotPeople(day)).toEqual([[], [2]]);
    expect(day.lines[2]).toEqual({ kind: "timeoff", text: "A VAC", bold: false, align: "right", personId: 1 });
    expect(kinds(day.flags)).toEqual(["open_slot"]);
    expect(slotPeople(dayOf(dataset({ ...base, timeOff: [timeOff(1, 1, 1, "2024-01-04", "2024-01-05")] })))).toEqual([[1], [2]]);
  });

  it("time off of an inactive or unknown person is ignored entirely", () => {
    const day = dayOf(dataset({ ...base, timeOff: [timeOff(1, 4, 1, WEDNESDAY), timeOff(2, 99, 1, WEDNESDAY)] }));
    expect(day.lines.filter((l) => l.kind === "timeoff")).toEqual([]);
  });

  it("orders time-off lines by label, then print label, then dataset order; a missing type prints OFF", () => {
    const day = dayOf(
      dataset({
        ...base,
        timeOffTypes: [{ id: 1, code: "VAC", printLabel: "VAC" }, { id: 2, code: "SICK", printLabel: "SICK" }, { id: 3, code: "T", printLabel: "Training" }],
        timeOff: [
          timeOff(1, 2, 1, WEDNESDAY),
          timeOff(2, 1, 3, WEDNESDAY),
          timeOff(3, 1, 9, WEDNESDAY),
          timeOff(4, 1, 2, WEDNESDAY),
          timeOff(5, 1, 2, WEDNESDAY),
        ],
      }),
    );
    expect(day.lines.filter((l) => l.kind === "timeoff").map((l) => l.text)).toEqual(["A OFF", "A SICK", "A SICK", "A Training", "B VAC"]);
  });

  it.each<[string, Dataset["overrides"], number[][], string[], string | null]>([
    ["replace puts another person in", [override(1, WEDNESDAY, 1, 3, "replace")], [[3], [2]], [], "override"],
    ["fill on an open slot raises nothing", [override(1, WEDNESDAY, 1, 3, "remove"), override(2, WEDNESDAY, 1, 3, "fill")], [[3], [2]], [], "fill"],
    ["fill on a filled slot still applies", [override(1, WEDNESDAY, 1, 3, "fill")], [[3], [2]], ["fill_not_needed"], "fill"],
    ["remove leaves the slot open", [override(1, WEDNESDAY, 1, null, "remove")], [[], [2]], ["open_slot"], null],
    ["a replace without a person empties the slot", [override(1, WEDNESDAY, 1, null, "replace")], [[], [2]], ["open_slot"], null],
    ["an override of a missing shift is ignored", [override(1, WEDNESDAY, 7, 3, "replace")], [[1], [2]], [], "rotation"],
    ["an override of another date is ignored", [override(1, "2024-01-04", 1, 3, "replace")], [[1], [2]], [], "rotation"],
    ["a later override of the same slot wins", [override(1, WEDNESDAY, 1, 3, "replace"), override(2, WEDNESDAY, 1, 2, "replace")], [[2], [2]], ["double_booked"], "override"],
    ["an inactive person is placed", [override(1, WEDNESDAY, 1, 4, "replace")], [[4], [2]], [], "override"],
    ["an unknown id is placed", [override(1, WEDNESDAY, 1, 99, "replace")], [[99], [2]], [], "override"],
  ])("%s", (_name, overrides, slots, flagKinds, source) => {
    const day = dayOf(dataset({ ...base, overrides }));
    expect(slotPeople(day)).toEqual(slots);
    expect(kinds(day.flags)).toEqual(flagKinds);
    expect(day.slots[0].source).toBe(source);
  });

  it("labels an override's unknown person by the id", () => {
    const day = dayOf(dataset({ ...base, overrides: [override(1, WEDNESDAY, 1, 99, "replace")] }));
    expect(day.lines[0].text).toBe("99 S1");
  });

  it("fill_not_needed names the fill's person", () => {
    const day = dayOf(dataset({ ...base, overrides: [override(1, WEDNESDAY, 1, 3, "fill")] }));
    expect(day.flags).toEqual([
      { kind: "fill_not_needed", date: WEDNESDAY, shiftId: 1, personId: 3, message: "Fill of C on S1 is no longer an open slot" },
    ]);
  });

  it("a fill on a slot whose only person is off raises nothing and places the fill person", () => {
    const day = dayOf(dataset({ ...base, timeOff: [timeOff(1, 1, 1, WEDNESDAY)], overrides: [override(1, WEDNESDAY, 1, 3, "fill")] }));
    expect(slotPeople(day)).toEqual([[3], [2]]);
    expect(day.flags).toEqual([]);
  });

  it("time off beats an override: the slot stays open and the override is reported", () => {
    const day = dayOf(dataset({ ...base, timeOff: [timeOff(1, 3, 2, WEDNESDAY)], overrides: [override(1, WEDNESDAY, 1, 3, "replace")] }));
    expect(slotPeople(day)).toEqual([[], [2]]);
    expect(day.flags).toEqual([
      {
        kind: "override_ignored",
        date: WEDNESDAY,
        shiftId: 1,
        personId: 3,
        message: "Override placing C on S1 was ignored because they are on time off",
      },
      { kind: "open_slot", date: WEDNESDAY, shiftId: 1, message: "S1 is open" },
    ]);
    expect(texts(day)).toEqual(["Open S1", "B S2", "C SICK"]);
  });
});

describe("a day's order", () => {
  it("raises flags in step order and prints shift, time-off and event lines in that order", () => {
    const data = dataset({
      people: [person(1, "A"), person(2, "B"), person(3, "C"), person(4, "D"), person(5, "E")],
      shifts: [shift(1, "S1"), shift(2, "S2"), shift(3, "S3"), shift(4, "S4")],
      assignments: [assignment(1, 1, 1), assignment(2, 2, 2), assignment(3, 3, 3), assignment(4, 4, 3)],
      weekdayRules: [rule(1, 5, 3, "always_works", 2)],
      timeOff: [timeOff(1, 4, 1, WEDNESDAY)],
      overrides: [override(1, WEDNESDAY, 1, 3, "fill"), override(2, WEDNESDAY, 4, 4, "replace")],
      events: [
        event(1, "zeta", "2024-01-01", { recurrence: "weekly", ruleDetail: { weekdays: [3] } }),
        event(2, "Alpha", WEDNESDAY, { bold: true }),
        event(3, "beta", WEDNESDAY),
        event(4, "Alpha", WEDNESDAY),
      ],
    });
    const day = dayOf(data);
    expect(kinds(day.flags)).toEqual(["displaced", "fill_not_needed", "override_ignored", "double_booked", "open_slot"]);
    expect(day.flags.map((f) => f.shiftId)).toEqual([2, 1, 4, 1, 4]);
    expect(texts(day)).toEqual(["C S1", "E S2", "C S3", "Open S4", "D VAC", "zeta", "Alpha", "Alpha", "beta"]);
    expect(day.lines.map((l) => l.bold)).toEqual([false, false, false, false, false, false, true, false, false]);
    expect(day.weekday).toBe(3);
  });

  it("labels people by name in name mode, and by the id when both are empty", () => {
    const data = dataset({
      people: [person(1, "~1", { name: "Zoe" }), person(2, "B7", { name: "Ann" }), person(3, "~3")],
      shifts: [shift(1, "D")],
      assignments: [assignment(1, 1, 1), assignment(2, 2, 1), assignment(3, 3, 1)],
      settings: { showPeopleBy: "name" } as Dataset["settings"],
    });
    const day = dayOf(data);
    expect(day.slots[0].personIds).toEqual([3, 2, 1]);
    expect(day.flags[0].message).toBe("3 and Ann and Zoe are both placed on D. Printing 3.");
    const byId = dayOf({ ...data, settings: { ...data.settings, showPeopleBy: "id" } });
    expect(byId.flags[0].message).toBe("3 and B7 and Zoe are both placed on D. Printing 3.");
  });

  it("writes every record's keys in their listed order", () => {
    const data = dataset({
      people: [person(1, "A"), person(2, "B")],
      shifts: [shift(1, "D"), shift(2, "E")],
      assignments: [assignment(1, 1, 1), assignment(2, 2, 1)],
      timeOff: [timeOff(1, 2, 1, WEDNESDAY)],
      events: [event(1, "Fair", WEDNESDAY)],
    });
    const built = buildMonth(data, "2024-01");
    const day = built.days[2];
    expect(Object.keys(built)).toEqual(["month", "days", "flags", "gaps", "entries"]);
    expect(Object.keys(day)).toEqual(["date", "weekday", "lines", "slots", "flags"]);
    expect(Object.keys(day.slots[0])).toEqual(["date", "shiftId", "personId", "personIds", "status", "source", "prints"]);
    expect(day.lines.map((l) => Object.keys(l))).toEqual([
      ["kind", "text", "bold", "align", "shiftId", "personId", "status", "source"],
      ["kind", "text", "bold", "align", "shiftId", "personId", "status", "source"],
      ["kind", "text", "bold", "align", "personId"],
      ["kind", "text", "bold", "align"],
    ]);
    expect(Object.keys(built.gaps[0])).toEqual(["date", "shiftId", "shiftCode"]);
    expect(Object.keys(built.entries[0])).toEqual(["date", "shiftId", "personId", "status", "source"]);
    expect(Object.keys(day.flags[0])).toEqual(["kind", "date", "shiftId", "message"]);
    expect(Object.keys(built.days[3].flags[0])).toEqual(["kind", "date", "shiftId", "personId", "otherPersonId", "message"]);
  });
});

describe("resolveDay", () => {
  it("builds a day like buildMonth, also when handed the lookups of another month", () => {
    const data = dataset({
      people: [person(1, "A"), person(2, "B")],
      shifts: [shift(1, "D")],
      assignments: [assignment(1, 1, 1)],
      timeOff: [timeOff(1, 1, 1, "2024-02-14")],
      overrides: [override(1, "2024-02-14", 1, 2, "fill")],
      events: [event(1, "Fair", "2024-02-14")],
    });
    const expected = buildMonth(data, "2024-02").days[13];
    expect(texts(expected)).toEqual(["B D", "A VAC", "Fair"]);
    expect(resolveDay(data, "2024-02-14", buildMonthLookups(data, "2024-02"))).toEqual(expected);
    expect(resolveDay(data, "2024-02-14", buildMonthLookups(data, "2024-01"))).toEqual(expected);
  });
});

describe("odd datasets", () => {
  it.each<[string, Dataset]>([
    ["references that lead nowhere", dataset({
      people: [person(1, "A")],
      shifts: [shift(1, "D")],
      assignments: [assignment(1, 7, 1), assignment(2, 1, 8, { rotationId: 9 })],
      weekdayRules: [rule(1, 7, 3, "always_works", 1), rule(2, 1, 9, "always_off", null), rule(3, 1, 3, "sometimes" as never, 1)],
      timeOff: [timeOff(1, 7, 99, WEDNESDAY)],
      eventExceptions: [{ eventId: 42, date: WEDNESDAY }],
      overrides: [override(1, WEDNESDAY, 1, 7, "swap" as never)],
    })],
    ["odd rule details and empty patterns", dataset({
      people: [person(1, "A")],
      shifts: [shift(1, "D")],
      rotations: [rotation(1, ""), rotation(2, "x"), { ...rotation(3), anchorDate: "garbage" }],
      assignments: [assignment(1, 1, 1), assignment(2, 1, 1, { rotationId: 2 }), assignment(3, 1, 1, { rotationId: 3, phase: -9007199254740991 })],
      events: [
        event(1, "a", "2024-01-01", { recurrence: "weekly", ruleDetail: "Mondays" }),
        event(2, "b", "2024-01-01", { recurrence: "monthly_nth_weekday", ruleDetail: { nth: "1", weekday: 3 } }),
        event(3, "c", "2024-01-01", { recurrence: "monthly_nth_weekday", ruleDetail: { nth: [1], weekday: 12 } }),
        event(4, "d", "2024-01-01", { recurrence: "every_n_weeks", interval: 0 }),
        event(5, "e", "", { recurrence: "yearly" }),
        event(6, "f", "not a date", { recurrence: "every_n_weeks", interval: 3 }),
      ],
    })],
  ])("%s build without throwing", (_name, data) => {
    for (const month of ["2024-01", "2024-02", "2024-13", "2024", "", "garbage"]) {
      const built = buildMonth(data, month);
      expect(built.month).toBe(month);
      expect(built.days.length).toBe(month.startsWith("2024-0") ? (month === "2024-02" ? 29 : 31) : 0);
    }
  });

  it("an override and a rule of an unknown person are labelled by the id in flags", () => {
    const data = dataset({
      people: [person(1, "A")],
      shifts: [shift(1, "D")],
      assignments: [assignment(1, 1, 1)],
      overrides: [override(1, WEDNESDAY, 1, 77, "fill")],
    });
    expect(dayOf(data).flags[0].message).toBe("Fill of 77 on D is no longer an open slot");
  });
});
