// Layout of the print sheet's day grid: blank cells around the month and the cells that the
// small calendars of the neighbouring months take.
import { daysInMonth, formatDate, weekdayOf } from "../engine";

export interface PrintGrid {
  lead: number;
  trail: number;
  rows: number;
  previousCells: number[];
  nextCells: number[];
}

export type MiniWhich = "previous" | "next";

export interface MiniSpan {
  which: MiniWhich;
  cells: number[];
  row: number;
  startCol: number;
  span: number;
}

function run(start: number, count: number): number[] {
  return Array.from({ length: Math.max(0, count) }, (_, k) => start + k);
}

export function printGrid(year: number, month: number): PrintGrid {
  const lead = weekdayOf(formatDate(year, month, 1));
  const days = daysInMonth(year, month);
  const trail = (7 - ((lead + days) % 7)) % 7;
  const rows = Math.ceil((lead + days) / 7);

  // The trailing blanks take the small calendars when there are two or more of them, else the leading ones.
  let start = 0;
  let size = 0;
  if (trail >= 2) {
    start = lead + days;
    size = trail;
  } else if (lead >= 2) {
    size = lead;
  }
  const half = Math.floor(size / 2);
  const skip = size % 2; // with an odd run the first blank stays empty
  return {
    lead,
    trail,
    rows,
    previousCells: run(start + skip, half),
    nextCells: run(start + skip + half, half),
  };
}

export function miniCalendarLayout(year: number, month: number, show: boolean): PrintGrid {
  const grid = printGrid(year, month);
  return show ? grid : { ...grid, previousCells: [], nextCells: [] };
}

/** The placement of one small calendar, or null when the cells are not one unbroken run within a row. */
export function miniSpan(cells: readonly number[], which: MiniWhich): MiniSpan | null {
  if (cells.length === 0) return null;
  const row = Math.floor(cells[0] / 7);
  const startCol = cells[0] % 7;
  const inOneRun = cells.every((cell, k) => startCol + k < 7 && cell === row * 7 + startCol + k);
  if (!inOneRun) return null;
  return { which, cells: [...cells], row, startCol, span: cells.length };
}

export function isDense(rows: number, maxLines: number): boolean {
  return rows >= 6 && maxLines >= 7;
}
