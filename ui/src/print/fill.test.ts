import { describe, expect, it } from "vitest";
import { fillFooter, fillTitle } from "./fill";

describe("fillTitle", () => {
  it.each([
    ["{Month} {YYYY}", 2026, 3, "March 2026"],
    ["{M}/{YY}", 2026, 3, "3/26"],
    ["{Month} {M} {YY} {YYYY}", 2025, 12, "December 12 25 2025"],
    ["Rota for {Month}, {Month}", 2026, 1, "Rota for January, January"],
    ["{YYYY}{Month}", 2026, 10, "2026October"],
    ["no tokens $& {month}", 2026, 3, "no tokens $& {month}"],
    ["", 2026, 3, ""],
  ])("%s for %i-%i gives %s", (format, year, month, expected) => {
    expect(fillTitle(format, year, month)).toBe(expected);
  });
});

describe("fillFooter", () => {
  it.each([
    ["Printed on {M/D/YYYY}", "2026-03-05", "Printed on 3/5/2026"],
    ["{YYYY-MM-DD}", "2026-03-05", "2026-03-05"],
    ["{M/D/YYYY} and {M/D/YYYY} ({YYYY-MM-DD})", "2026-11-30", "11/30/2026 and 11/30/2026 (2026-11-30)"],
    ["{M/D/YY}", "2026-03-05", "{M/D/YY}"],
    ["", "2026-03-05", ""],
  ])("%s on %s gives %s", (format, today, expected) => {
    expect(fillFooter(format, today)).toBe(expected);
  });
});
