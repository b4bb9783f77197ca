import { describe, expect, it } from "vitest";
import { compareLabels, comparePlainText, isActivePerson, scheduleLabel, sortIdsByScheduleLabel } from "./index";
import { createTextRanker, interfaceCollator, rankTexts } from "./labels";
import type { Person } from "./index";

const person = (id: number, badge: string, name: string | null, active = true): Person => ({
  id,
  badge,
  name,
  employment: "full",
  active,
  notes: null,
});
const mapOf = (...people: Person[]) => new Map(people.map((p) => [p.id, p]));

describe("compareLabels", () => {
  it.each([
    ["2", "10", -1],
    ["007", "7", 0],
    ["01", "1", 0],
    ["Crew 9", "Crew 10", -1],
    ["1.5", "1.10", -1],
    ["apple", "Banana", -1],
    ["B2", "a10", 1],
  ])("orders %s against %s as %i", (a, b, sign) => {
    expect(Math.sign(compareLabels(a, b))).toBe(sign);
  });

  it("lets case and accents only break ties", () => {
    expect(compareLabels("alice", "Alice")).not.toBe(0);
    expect(Math.abs(compareLabels("alice", "Alice"))).toBeLessThanOrEqual(1);
    expect(["Bob", "alice", "Alice", "ålice", "Zed"].sort(compareLabels).slice(0, 3).map((s) => s.toLowerCase().normalize("NFD")[0])).toEqual([
      "a",
      "a",
      "a",
    ]);
  });

  it("sorts 10, 9, A2, A10 naturally", () => {
    expect(["10", "9", "A2", "A10"].sort(compareLabels)).toEqual(["9", "10", "A2", "A10"]);
  });

  it("the plain comparison does not read digit runs as numbers", () => {
    expect(Math.sign(comparePlainText("10", "9"))).toBe(-1);
    expect(comparePlainText("007", "7")).not.toBe(0);
    expect(Math.sign(comparePlainText("apple", "Banana"))).toBe(-1);
  });
});

describe("interfaceCollator", () => {
  // A web view started with LANG=C reports the POSIX variant, whose order puts every capital first.
  it.each([["en-US-u-va-posix"], ["de-u-va-posix"], ["en-US"], [undefined]])("orders letters first under %s", (locale) => {
    const collator = interfaceCollator({ numeric: true, sensitivity: "variant" }, locale);
    expect(["Banana", "björn", "apple", "Zed", "10", "9"].sort(collator.compare)).toEqual(["9", "10", "apple", "Banana", "björn", "Zed"]);
    expect(collator.resolvedOptions().locale).not.toMatch(/posix/);
  });
});

describe("scheduleLabel", () => {
  const people = mapOf(
    person(12, "~12", "Ann"),
    person(7, " 7 ", null),
    person(3, "~3", null),
    person(4, "B4", "   "),
    person(5, "C5", " Cy "),
    person(6, "~6", "  "),
  );

  it.each([
    [17, "id", "17"],
    [12, "id", "Ann"],
    [7, "id", "7"],
    [3, "id", "3"],
    [4, "name", "B4"],
    [5, "name", "Cy"],
    [5, "id", "C5"],
    [5, "Name", "C5"],
    [5, null, "C5"],
    [5, undefined, "C5"],
    [12, "name", "Ann"],
    [6, "name", "6"],
    [17, "name", "17"],
  ])("person %i with mode %s is labelled %s", (id, mode, label) => {
    expect(scheduleLabel(people, id, mode as string | null | undefined)).toBe(label);
  });
});

describe("sortIdsByScheduleLabel", () => {
  const people = mapOf(person(1, "10", null), person(2, "9", null), person(3, "A", null), person(4, "09", null));

  it("orders by label, keeps repeats and keeps input order for equal labels", () => {
    expect(sortIdsByScheduleLabel([1, 3, 2, 1], people, "id")).toEqual([2, 1, 1, 3]);
    expect(sortIdsByScheduleLabel([4, 2], people, "id")).toEqual([4, 2]);
    expect(sortIdsByScheduleLabel([2, 4], people, "id")).toEqual([2, 4]);
  });

  it("labels unknown ids by their number", () => {
    expect(sortIdsByScheduleLabel([3, 100, 2], people, "id")).toEqual([2, 100, 3]);
  });

  it("returns a new list", () => {
    const ids = [3, 1];
    expect(sortIdsByScheduleLabel(ids, people, "id")).not.toBe(ids);
    expect(ids).toEqual([3, 1]);
  });
});

describe("isActivePerson", () => {
  it.each([
    [1, true],
    [2, false],
    [3, false],
  ])("person %i is active: %s", (id, active) => {
    expect(isActivePerson(mapOf(person(1, "A", null), person(2, "B", null, false)), id)).toBe(active);
  });
});

describe("createTextRanker", () => {
  // Each case ranks its lists one after another with one ranker; every answer must equal a fresh ranking.
  const many = Array.from({ length: 40 }, (_, i) => `P${i}`);
  it.each([
    ["the same texts again", [["b", "a", "c"], ["c", "b", "a"]]],
    ["one text renamed", [["A1", "A2", "A10"], ["A1", "A3", "A10"], ["A1", "A3", "A0"]]],
    ["a text tied with an existing one", [["alice", "Bob"], ["alice", "Bob", "Alice"], ["alice", "Bob", "Alice", "ålice"]]],
    ["the text that made a tie taken out", [["01", "1", "2"], ["01", "2"], ["2"], []]],
    ["the first of a tie taken out after another text", [["0", "01", "1"], ["0", "1"]]],
    ["a text put between a tie and its neighbour", [["1", "01", "3"], ["1", "01", "2", "3"], ["01", "2", "02", "3"]]],
    ["repeats in the list", [["x", "x", "y"], ["y", "x", "y", "z"]]],
    ["most texts changed", [many, many.map((t) => `${t}b`), many.slice(5)]],
  ])("ranks %s as a fresh ranking does", (_, lists) => {
    const rank = createTextRanker(compareLabels);
    for (const texts of lists) expect(new Map(rank(texts))).toEqual(rankTexts(texts, compareLabels));
  });
});
