// Small record makers for the engine's tests: every field present, defaults that keep a case short.
import { emptyDataset } from "./dataset";
import type {
  Assignment,
  Dataset,
  DayOverride,
  OverrideKind,
  Person,
  Rotation,
  ScheduleEvent,
  Shift,
  TimeOff,
  WeekdayRule,
  WeekdayRuleKind,
} from "./types";

export const person = (id: number, badge: string, over: Partial<Person> = {}): Person => ({
  id,
  badge,
  name: null,
  employment: "full",
  active: true,
  notes: null,
  ...over,
});

export const shift = (id: number, code: string, over: Partial<Shift> = {}): Shift => ({
  id,
  code,
  label: null,
  startTime: null,
  endTime: null,
  printOrder: id,
  active: true,
  ...over,
});

/** Rotation 1 works every day; others take a pattern. */
export const rotation = (id: number, pattern = "1", anchorDate = "2024-01-01"): Rotation => ({
  id,
  name: `R${id}`,
  cycleLengthDays: pattern.length,
  pattern,
  anchorDate,
});

export const assignment = (id: number, personId: number, shiftId: number, over: Partial<Assignment> = {}): Assignment => ({
  id,
  personId,
  rotationId: 1,
  shiftId,
  phase: 0,
  crewLabel: null,
  effectiveFrom: "2000-01-01",
  effectiveTo: null,
  ...over,
});

export const rule = (
  id: number,
  personId: number,
  weekday: number,
  kind: WeekdayRuleKind,
  shiftId: number | null,
  over: Partial<WeekdayRule> = {},
): WeekdayRule => ({ id, personId, weekday, kind, shiftId, effectiveFrom: "2000-01-01", effectiveTo: null, ...over });

export const timeOff = (id: number, personId: number, typeId: number, startDate: string, endDate = startDate): TimeOff => ({
  id,
  personId,
  typeId,
  startDate,
  endDate,
  note: null,
});

export const override = (id: number, date: string, shiftId: number, personId: number | null, kind: OverrideKind): DayOverride => ({
  id,
  date,
  shiftId,
  personId,
  kind,
  note: null,
});

export const event = (id: number, title: string, startDate: string, over: Partial<ScheduleEvent> = {}): ScheduleEvent => ({
  id,
  title,
  bold: false,
  startDate,
  endDate: null,
  recurrence: "none",
  interval: null,
  ruleDetail: null,
  ...over,
});

/** An empty dataset with rotation 1 (every day) and the given lists. */
export function dataset(parts: Partial<Dataset> = {}): Dataset {
  const data = emptyDataset();
  data.rotations = [rotation(1)];
  return { ...data, ...parts, settings: { ...data.settings, wizardDone: true, ...parts.settings } };
}
