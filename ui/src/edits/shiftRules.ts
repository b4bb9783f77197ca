// Pure rules of the shift list: print order, new shifts, moves and the texts a row shows.
import type { Shift } from "../engine/types";
import { nextId } from "./records";

/** The shifts sorted by printOrder, smallest first; equal values keep their list order. */
export function byPrintOrder(shifts: readonly Shift[]): Shift[] {
  return shifts
    .map((shift, index) => ({ shift, index }))
    .sort((a, b) => a.shift.printOrder - b.shift.printOrder || a.index - b.index)
    .map((entry) => entry.shift);
}

/** "07:00–15:00" with both times, the one that is set with one, "No times" with neither. */
export function shiftTimesText(shift: Shift): string {
  const start = shift.startTime ?? "";
  const end = shift.endTime ?? "";
  if (start && end) return `${start}–${end}`;
  return start || end || "No times";
}

/** The name a row shows: the label trimmed, else the code, else "Untitled". */
export function shiftName(shift: Shift): string {
  return (shift.label ?? "").trim() || shift.code || "Untitled";
}

/** True when a shift other than exceptId already has exactly this code. */
export function codeTaken(shifts: readonly Shift[], code: string, exceptId?: number): boolean {
  return shifts.some((shift) => shift.id !== exceptId && shift.code === code);
}

/**
 * The shift that "Add shift" appends for the typed code, or null when the trimmed code is empty
 * or already used (case counts). It goes after every shift in print order, active or not.
 */
export function newShift(shifts: readonly Shift[], typed: string): Shift | null {
  const code = typed.trim();
  if (code === "" || codeTaken(shifts, code)) return null;
  const lastOrder = shifts.reduce((max, shift) => Math.max(max, shift.printOrder), 0);
  return {
    id: nextId(shifts),
    code,
    label: code,
    startTime: null,
    endTime: null,
    printOrder: Math.max(1, lastOrder + 1),
    active: true,
  };
}

export type MoveDirection = "up" | "down";

/**
 * Exchanges the printOrder of the shift and its neighbour within its own group (active or
 * inactive) in place. Returns false, changing nothing, when there is no such neighbour.
 */
export function moveShift(shifts: Shift[], id: number, direction: MoveDirection): boolean {
  const self = shifts.find((shift) => shift.id === id);
  if (!self) return false;
  const group = byPrintOrder(shifts.filter((shift) => shift.active === self.active));
  const neighbour = group[group.indexOf(self) + (direction === "up" ? -1 : 1)];
  if (!neighbour) return false;
  [self.printOrder, neighbour.printOrder] = [neighbour.printOrder, self.printOrder];
  return true;
}

/** The shift selected when the screen opens: the first active one, else the first, else none. */
export function firstSelectedShift(shifts: readonly Shift[]): number | null {
  return (shifts.find((shift) => shift.active) ?? shifts[0])?.id ?? null;
}
