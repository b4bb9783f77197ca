// The review flags of a built day: fields in the order each kind lists them, and the message sentence last.
import type { ScheduleFlag } from "./types";

export function openSlotFlag(date: string, shiftId: number, code: string): ScheduleFlag {
  return { kind: "open_slot", date, shiftId, message: `${code} is open` };
}

export function slotConflictFlag(date: string, shiftId: number, personIds: readonly number[], labels: readonly string[], code: string): ScheduleFlag {
  return {
    kind: "slot_conflict",
    date,
    shiftId,
    personId: personIds[0],
    otherPersonId: personIds[1],
    message: `${labels.join(" and ")} are both placed on ${code}. Printing ${labels[0]}.`,
  };
}

export function doubleBookedFlag(date: string, personId: number, shiftId: number, label: string): ScheduleFlag {
  return { kind: "double_booked", date, personId, shiftId, message: `${label} is booked on more than one shift this day` };
}

export function displacedFlag(date: string, shiftId: number, personId: number, otherPersonId: number, label: string, otherLabel: string, code: string): ScheduleFlag {
  return {
    kind: "displaced",
    date,
    shiftId,
    personId,
    otherPersonId,
    message: `${label} was displaced from ${code} by a weekday rule (${otherLabel})`,
  };
}

export function overrideIgnoredFlag(date: string, shiftId: number, personId: number, label: string, code: string): ScheduleFlag {
  return {
    kind: "override_ignored",
    date,
    shiftId,
    personId,
    message: `Override placing ${label} on ${code} was ignored because they are on time off`,
  };
}

export function fillNotNeededFlag(date: string, shiftId: number, personId: number, label: string, code: string): ScheduleFlag {
  return { kind: "fill_not_needed", date, shiftId, personId, message: `Fill of ${label} on ${code} is no longer an open slot` };
}
