// Placing a person into an open slot of the month, as the open-slots panel does.
import type { Dataset } from "../engine/types";
import { forReading } from "./editedCopy";
import { nextId } from "./records";

/** Fills an open slot: the slot's first override becomes a fill by the person, else a new fill is added. */
export function placeFill(data: Dataset, date: string, shiftId: number, personId: number): void {
  const index = forReading(data.overrides).findIndex((override) => override.date === date && override.shiftId === shiftId);
  if (index >= 0) {
    const existing = data.overrides[index];
    existing.kind = "fill";
    existing.personId = personId;
    return;
  }
  data.overrides.push({ id: nextId(forReading(data.overrides)), date, shiftId, personId, kind: "fill", note: null });
}
