import { describe, expect, it } from "vitest";
import { isDense, miniCalendarLayout, miniSpan, printGrid } from "./grid";

describe("printGrid", () => {
  it.each([
    // month, lead, trail, rows, previous cells, next cells
    ["February 2026 starts on a Sunday and fills four rows", 2026, 2, 0, 0, 4, [], []],
    ["March 2026 puts both calendars in the trailing run", 2026, 3, 0, 4, 5, [31, 32], [33, 34]],
    ["August 2026 leaves the first of five trailing blanks empty", 2026, 8, 6, 5, 6, [38, 39], [40, 41]],
    ["May 2026 gives each calendar three cells", 2026, 5, 5, 6, 6, [36, 37, 38], [39, 40, 41]],
    ["January 2026 has no trailing blanks and uses the leading ones", 2026, 1, 4, 0, 5, [0, 1], [2, 3]],
    ["July 2026 has one trailing blank and an odd leading run", 2026, 7, 3, 1, 5, [1], [2]],
    ["February 2024 counts its leap day", 2024, 2, 4, 2, 5, [33], [34]],
    ["April 2025 prefers three trailing blanks to two leading ones", 2025, 4, 2, 3, 5, [33], [34]],
  ])("%s", (_name, year, month, lead, trail, rows, previousCells, nextCells) => {
    expect(printGrid(year, month)).toEqual({ lead, trail, rows, previousCells, nextCells });
  });

  it("keeps the calendar cells blank in every month of a decade", () => {
    for (let year = 2020; year < 2030; year++) {
      for (let month = 1; month <= 12; month++) {
        const grid = printGrid(year, month);
        const days = grid.rows * 7 - grid.lead - grid.trail;
        for (const cell of [...grid.previousCells, ...grid.nextCells]) {
          expect(cell < grid.lead || cell >= grid.lead + days).toBe(true);
        }
        expect(grid.nextCells.length).toBe(grid.previousCells.length);
        expect(miniSpan(grid.previousCells, "previous") === null).toBe(grid.previousCells.length === 0);
      }
    }
  });
});

describe("miniCalendarLayout", () => {
  it("empties the calendar cells when small calendars are off", () => {
    expect(miniCalendarLayout(2026, 3, false)).toEqual({ lead: 0, trail: 4, rows: 5, previousCells: [], nextCells: [] });
    expect(miniCalendarLayout(2026, 3, true)).toEqual(printGrid(2026, 3));
  });
});

describe("miniSpan", () => {
  it.each([
    ["March 2026's previous month", [31, 32], "previous", { which: "previous", cells: [31, 32], row: 4, startCol: 3, span: 2 }],
    ["March 2026's next month", [33, 34], "next", { which: "next", cells: [33, 34], row: 4, startCol: 5, span: 2 }],
    ["May 2026's previous month", [36, 37, 38], "previous", { which: "previous", cells: [36, 37, 38], row: 5, startCol: 1, span: 3 }],
    ["May 2026's next month", [39, 40, 41], "next", { which: "next", cells: [39, 40, 41], row: 5, startCol: 4, span: 3 }],
    ["a single cell", [1], "previous", { which: "previous", cells: [1], row: 0, startCol: 1, span: 1 }],
    ["no cells", [], "next", null],
    ["cells across a row's end", [6, 7], "next", null],
    ["cells with a hole", [3, 5], "previous", null],
    ["cells out of order", [4, 3], "previous", null],
  ] as const)("%s", (_name, cells, which, expected) => {
    expect(miniSpan(cells, which)).toEqual(expected);
  });
});

describe("isDense", () => {
  it.each([
    [6, 7, true],
    [6, 12, true],
    [5, 10, false],
    [6, 6, false],
    [4, 0, false],
  ])("rows %i with at most %i lines a day: %s", (rows, maxLines, dense) => {
    expect(isDense(rows, maxLines)).toBe(dense);
  });
});
