import { describe, expect, it } from "vitest";
import type { Person } from "../engine/types";
import { badgeShown, badgeStored, nextId, personLabel } from "./records";

const ids = (...list: number[]) => list.map((id) => ({ id }));

describe("nextId", () => {
  it.each([
    [[], 1],
    [ids(3, 7, 5), 8],
    [ids(0), 1],
    [ids(-4, 0), 1],
    [ids(1), 2],
  ])("%j -> %i", (records, next) => {
    expect(nextId(records)).toBe(next);
  });
});

describe("badges", () => {
  it.each([
    ["~12", ""],
    ["~", ""],
    ["07", "07"],
    [" A~", " A~"],
  ])("badgeShown(%j)", (badge, shown) => {
    expect(badgeShown(badge)).toBe(shown);
  });

  it.each([
    [4, "  K9 ", "K9"],
    [4, "", "~4"],
    [12, "   ", "~12"],
  ])("badgeStored(%i, %j)", (id, typed, stored) => {
    expect(badgeStored(id, typed)).toBe(stored);
  });
});

describe("personLabel", () => {
  const person = (badge: string, name: string | null): Person => ({
    id: 1,
    badge,
    name,
    employment: "full",
    active: true,
    notes: null,
  });
  it.each([
    [person("~12", null), "id", "—"],
    [person("~12", null), "name", "—"],
    [person("~12", "  "), "name", "—"],
    [person("07", "Ann"), "id", "07"],
    [person("07", "Ann"), "name", "Ann"],
    [person("07", "Ann"), undefined, "07"],
    [person("07", "Ann"), "badge", "07"],
    [person("~3", " Bo "), "id", "Bo"],
    [person("07", null), "name", "07"],
  ])("%j by %s", (p, by, label) => {
    expect(personLabel(p, by)).toBe(label);
  });
});
