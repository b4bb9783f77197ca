// The month builder: turns the dataset and a month text into the month's built days, flags, gaps and entries.
//
// The rules of a day run in a fixed order (rotations, weekday rules, time off, overrides, people off,
// double bookings, slots and lines). Everything that does not depend on the day is worked out once per
// month in `buildMonthLookups`: lists filtered to the month and pre-sorted into the order the day needs,
// so that filtering them by date keeps that order.
import { datesOfMonth, dayNumber, formatDate, inEffectiveRange, parseDate, weekdayOf } from "./calendar";
import {
  displacedFlag,
  doubleBookedFlag,
  fillNotNeededFlag,
  openSlotFlag,
  overrideIgnoredFlag,
  slotConflictFlag,
} from "./flags";
import { RECORD_LISTS } from "./dataset";
import { comparePlainText, compareLabels, createTextRanker, isActivePerson, scheduleLabel, sortIdsByScheduleLabel } from "./labels";
import type { PeopleById } from "./labels";
import { cycleWorks, eventOccursOn } from "./recurrence";
import type {
  Assignment,
  BuiltDay,
  BuiltMonth,
  Dataset,
  DayLine,
  DayOverride,
  EntryIn,
  Gap,
  Rotation,
  ScheduleEvent,
  ScheduleFlag,
  Shift,
  ShiftSlot,
  SlotSource,
  TimeOff,
  TimeOffType,
  WeekdayRule,
} from "./types";

export interface Placement {
  personId: number;
  source: SlotSource;
}

/** One active shift's slot while a day is being resolved. */
export interface WorkingSlot {
  shift: Shift;
  placements: Placement[];
}

export type ShiftsById = ReadonlyMap<number, Shift>;
export type RotationsById = ReadonlyMap<number, Rotation>;

interface RotationCandidate {
  personId: number;
  slot: number;
  pattern: string;
  anchorDay: number;
  phase: number;
  from: string;
  to: string | null;
}

interface TimeOffEntry {
  record: TimeOff;
  text: string;
}

interface EventEntry {
  event: ScheduleEvent;
  exceptions: ReadonlySet<string>;
}

/** What one month's days need from the dataset, worked out once per build. */
export interface MonthLookups {
  peopleById: PeopleById;
  activeShifts: Shift[];
  shiftsById: ShiftsById;
  rotationsById: RotationsById;
  timeOffTypesById: ReadonlyMap<number, TimeOffType>;
  mode: string;
  openLabel: string;
  /** First and last date of the month; the indexes below hold for dates between them. */
  first: string;
  last: string;
  labels: ReadonlyMap<number, string>;
  ranks: ReadonlyMap<number, number>;
  openTexts: string[];
  rotationCandidates: RotationCandidate[];
  offRulesByWeekday: WeekdayRule[][];
  worksRulesByWeekday: WeekdayRule[][];
  timeOff: TimeOffEntry[];
  overridesByDate: ReadonlyMap<string, DayOverride[]>;
  events: EventEntry[];
}

const EMPTY: never[] = [];

// Each ranking remembers its last texts: a build after an edit usually ranks the same texts again.
const rankPersonLabels = createTextRanker(compareLabels);
const rankTypeLabels = createTextRanker(comparePlainText);
const rankEventTitles = createTextRanker(comparePlainText);
const rankEventStarts = createTextRanker(comparePlainText);

/** Every "{shift}" in the open label is replaced by the code, as plain text. */
export function formatOpenLabel(openLabel: string, code: string): string {
  if (typeof openLabel !== "string") return "";
  return openLabel.split("{shift}").join(code);
}

function byId<T extends { id: number }>(list: readonly T[]): Map<number, T> {
  const map = new Map<number, T>();
  for (const item of list) map.set(item.id, item);
  return map;
}

function canApply(assignment: Assignment, people: PeopleById, rotations: RotationsById, shifts: ShiftsById): boolean {
  return (
    isActivePerson(people, assignment.personId) &&
    rotations.has(assignment.rotationId) &&
    shifts.get(assignment.shiftId)?.active === true
  );
}

/** The person is active, the rotation and the active shift exist, and the date is in the assignment's range. */
export function assignmentApplies(
  assignment: Assignment,
  date: string,
  people: PeopleById,
  rotations: RotationsById,
  shifts: ShiftsById,
): boolean {
  return canApply(assignment, people, rotations, shifts) && inEffectiveRange(assignment.effectiveFrom, assignment.effectiveTo, date);
}

/** Whether a range (empty ends open) meets the month; month dates lie between first and last in text order. */
function meetsMonth(from: string | null | undefined, to: string | null | undefined, first: string, last: string): boolean {
  return !(from && from > last) && !(to && to < first);
}

/** Stable sort of records by a rank: equal ranks keep the input order. */
function sortByRank<T>(items: readonly T[], rank: (item: T) => number): T[] {
  const keyed = items.map((item) => ({ item, key: rank(item) }));
  keyed.sort((a, b) => a.key - b.key);
  return keyed.map((entry) => entry.item);
}

function monthOfDate(date: string): string {
  const { y, m } = parseDate(date);
  return formatDate(y, m, 1).slice(0, -3);
}

export function buildMonthLookups(dataset: Dataset, month: string): MonthLookups {
  const people = dataset.people ?? EMPTY;
  const shifts = dataset.shifts ?? EMPTY;
  const settings = dataset.settings ?? ({} as Partial<Dataset["settings"]>);
  const mode = settings.showPeopleBy ?? "id";
  const openLabel = settings.openLabel ?? "";
  const peopleById = byId(people);
  const shiftsById = byId(shifts);
  const rotationsById = byId(dataset.rotations ?? EMPTY);
  const timeOffTypesById = byId(dataset.timeOffTypes ?? EMPTY);
  const activeShifts = shifts
    .filter((shift) => shift.active === true)
    .sort((a, b) => a.printOrder - b.printOrder || a.id - b.id);
  const slotOf = new Map<number, number>();
  activeShifts.forEach((shift, index) => {
    if (!slotOf.has(shift.id)) slotOf.set(shift.id, index);
  });

  const dates = datesOfMonth(month);
  const first = dates[0] ?? "";
  const last = dates[dates.length - 1] ?? "";
  const inMonth = new Set(dates);

  const overridesByDate = overridesOfMonth(dataset, inMonth);

  // Labels and label ranks of the people. An id without a person only ever comes from an override, which
  // leaves it alone in its slot, so it never needs a rank; its label is made when needed.
  const labels = new Map<number, string>();
  for (const person of people) labels.set(person.id, scheduleLabel(peopleById, person.id, mode));
  const labelRanks = rankPersonLabels(Array.from(labels.values()));
  const ranks = new Map<number, number>();
  for (const [id, label] of labels) ranks.set(id, labelRanks.get(label) ?? 0);
  const personRank = (id: number): number => ranks.get(id) ?? 0;

  // Assignments that can apply this month, in label order of their people.
  const candidates: RotationCandidate[] = [];
  for (const assignment of sortByRank(dataset.assignments ?? EMPTY, (a) => personRank(a.personId))) {
    if (!canApply(assignment, peopleById, rotationsById, shiftsById)) continue;
    if (!meetsMonth(assignment.effectiveFrom, assignment.effectiveTo, first, last)) continue;
    const rotation = rotationsById.get(assignment.rotationId) as Rotation;
    candidates.push({
      personId: assignment.personId,
      slot: slotOf.get(assignment.shiftId) as number,
      pattern: typeof rotation.pattern === "string" ? rotation.pattern : "",
      anchorDay: dayNumber(rotation.anchorDate),
      phase: assignment.phase,
      from: assignment.effectiveFrom,
      to: assignment.effectiveTo,
    });
  }

  // Weekday rules of active people by weekday: "always_off" rules in dataset order,
  // "always_works" rules with a shift in label order of their people.
  const offRulesByWeekday: WeekdayRule[][] = [[], [], [], [], [], [], []];
  const worksRulesByWeekday: WeekdayRule[][] = [[], [], [], [], [], [], []];
  const ruleCounts = (rule: WeekdayRule): boolean =>
    offRulesByWeekday[rule.weekday] !== undefined &&
    isActivePerson(peopleById, rule.personId) &&
    meetsMonth(rule.effectiveFrom, rule.effectiveTo, first, last);
  for (const rule of dataset.weekdayRules ?? EMPTY) {
    if (rule.kind === "always_off" && ruleCounts(rule)) offRulesByWeekday[rule.weekday].push(rule);
  }
  for (const rule of sortByRank(dataset.weekdayRules ?? EMPTY, (r) => personRank(r.personId))) {
    if (rule.kind === "always_works" && rule.shiftId !== null && rule.shiftId !== undefined && ruleCounts(rule)) {
      worksRulesByWeekday[rule.weekday].push(rule);
    }
  }

  // Time off of active people that meets the month, in line order: label, then print label, then dataset order.
  const typeLabel = (record: TimeOff): string => timeOffTypesById.get(record.typeId)?.printLabel ?? "";
  const monthTimeOff = (dataset.timeOff ?? EMPTY).filter(
    (record) => isActivePerson(peopleById, record.personId) && !(record.startDate > last) && !(record.endDate < first),
  );
  const typeRanks = rankTypeLabels(monthTimeOff.map(typeLabel));
  const byType = sortByRank(monthTimeOff, (record) => typeRanks.get(typeLabel(record)) ?? 0);
  const timeOff = sortByRank(byType, (record) => personRank(record.personId)).map((record) => {
    const type = timeOffTypesById.get(record.typeId);
    return { record, text: `${labels.get(record.personId)} ${type ? type.printLabel : "OFF"}` };
  });

  // Events that can occur this month, in line order: start date, then title, then dataset order.
  const exceptionsByEvent = new Map<number, Set<string>>();
  for (const exception of dataset.eventExceptions ?? EMPTY) {
    const set = exceptionsByEvent.get(exception.eventId);
    if (set) set.add(exception.date);
    else exceptionsByEvent.set(exception.eventId, new Set([exception.date]));
  }
  const monthEvents = (dataset.events ?? EMPTY).filter((event) => eventMayOccur(event, first, last));
  const titleRanks = rankEventTitles(monthEvents.map((event) => String(event.title)));
  const startRanks = rankEventStarts(monthEvents.map((event) => String(event.startDate)));
  const byTitle = sortByRank(monthEvents, (event) => titleRanks.get(String(event.title)) ?? 0);
  const events = sortByRank(byTitle, (event) => startRanks.get(String(event.startDate)) ?? 0).map((event) => ({
    event,
    exceptions: exceptionsByEvent.get(event.id) ?? new Set<string>(),
  }));

  return {
    peopleById,
    activeShifts,
    shiftsById,
    rotationsById,
    timeOffTypesById,
    mode,
    openLabel,
    first,
    last,
    labels,
    ranks,
    openTexts: activeShifts.map((shift) => formatOpenLabel(openLabel, shift.code)),
    rotationCandidates: candidates,
    offRulesByWeekday,
    worksRulesByWeekday,
    timeOff,
    overridesByDate,
    events,
  };
}

/** Overrides of the month's dates, each date's in dataset order. */
function overridesOfMonth(dataset: Dataset, inMonth: ReadonlySet<string>): Map<string, DayOverride[]> {
  const overridesByDate = new Map<string, DayOverride[]>();
  for (const override of dataset.overrides ?? EMPTY) {
    if (!inMonth.has(override.date)) continue;
    const list = overridesByDate.get(override.date);
    if (list) list.push(override);
    else overridesByDate.set(override.date, [override]);
  }
  return overridesByDate;
}

/** Whether an event can occur on any date from first to last; a cheap test that never drops a real occurrence. */
function eventMayOccur(event: ScheduleEvent, first: string, last: string): boolean {
  if (!first) return false;
  if (event.endDate && event.endDate < first) return false;
  switch (event.recurrence) {
    case "every_n_weeks":
      return true;
    case "none":
      return !(event.startDate < first) && !(event.startDate > last);
    case "weekly":
    case "monthly_date":
    case "monthly_nth_weekday":
    case "yearly":
      return !(event.startDate > last);
    default:
      return false;
  }
}

function slotOfShift(slots: readonly WorkingSlot[], shiftId: number | null | undefined): WorkingSlot | undefined {
  for (const slot of slots) if (slot.shift.id === shiftId) return slot;
  return undefined;
}

/** Removes every placement of the person from every slot. */
export function removeFromAllSlots(slots: WorkingSlot[], personId: number): void {
  for (const slot of slots) {
    if (slot.placements.some((placement) => placement.personId === personId)) {
      slot.placements = slot.placements.filter((placement) => placement.personId !== personId);
    }
  }
}

/** Puts the rule's person on the rule's shift only, displacing the people other rules did not place there. */
export function applyAlwaysWorks(
  slots: WorkingSlot[],
  rule: WeekdayRule,
  people: PeopleById,
  _shifts: ShiftsById,
  date: string,
  flags: ScheduleFlag[],
  mode: string,
): void {
  const target = slotOfShift(slots, rule.shiftId);
  if (!target) return;
  const personId = rule.personId;
  for (const slot of slots) {
    if (slot !== target && slot.placements.some((placement) => placement.personId === personId)) {
      slot.placements = slot.placements.filter((placement) => placement.personId !== personId);
    }
  }
  if (target.placements.some((placement) => placement.personId === personId)) {
    target.placements = target.placements.map((placement) =>
      placement.personId === personId ? { personId, source: "weekday_rule" } : placement,
    );
    return;
  }
  const kept: Placement[] = [];
  for (const placement of target.placements) {
    if (placement.source === "weekday_rule") {
      kept.push(placement);
      continue;
    }
    flags.push(
      displacedFlag(
        date,
        target.shift.id,
        placement.personId,
        personId,
        scheduleLabel(people, placement.personId, mode),
        scheduleLabel(people, personId, mode),
        target.shift.code,
      ),
    );
  }
  kept.push({ personId, source: "weekday_rule" });
  target.placements = kept;
}

/** Sets a slot by hand: "remove" empties it, "fill" and "replace" put exactly the override's person in it. */
export function applyOverride(
  slots: WorkingSlot[],
  override: DayOverride,
  people: PeopleById,
  _shifts: ShiftsById,
  date: string,
  flags: ScheduleFlag[],
  off: ReadonlySet<number>,
  mode: string,
): void {
  const slot = slotOfShift(slots, override.shiftId);
  if (!slot) return;
  const personId = override.personId;
  if (override.kind === "remove" || personId === null || personId === undefined) {
    slot.placements = [];
    return;
  }
  if (override.kind === "fill") {
    if (slot.placements.some((placement) => !off.has(placement.personId))) {
      flags.push(fillNotNeededFlag(date, slot.shift.id, personId, scheduleLabel(people, personId, mode), slot.shift.code));
    }
    slot.placements = [{ personId, source: "fill" }];
    return;
  }
  slot.placements = [{ personId, source: "override" }];
}

function labelOf(lookups: MonthLookups, personId: number): string {
  return lookups.labels.get(personId) ?? scheduleLabel(lookups.peopleById, personId, lookups.mode);
}

/** The slot's distinct people in label order (equal labels in placement order). */
function slotPeople(lookups: MonthLookups, placements: readonly Placement[]): number[] {
  if (placements.length === 1) return [placements[0].personId];
  const ids: number[] = [];
  let ranked = true;
  for (const placement of placements) {
    if (ids.includes(placement.personId)) continue;
    ids.push(placement.personId);
    if (!lookups.ranks.has(placement.personId)) ranked = false;
  }
  if (!ranked) return sortIdsByScheduleLabel(ids, lookups.peopleById, lookups.mode);
  return sortByRank(ids, (id) => lookups.ranks.get(id) as number);
}

/** Builds one day of the month that the lookups were made for. */
export function resolveDay(dataset: Dataset, date: string, lookups: MonthLookups): BuiltDay {
  if (!(date >= lookups.first && date <= lookups.last)) lookups = buildMonthLookups(dataset, monthOfDate(date));
  const { mode, peopleById, shiftsById } = lookups;
  const weekday = weekdayOf(date);
  const day = dayNumber(date);
  const flags: ScheduleFlag[] = [];
  const slots: WorkingSlot[] = lookups.activeShifts.map((shift) => ({ shift, placements: [] }));

  // Rotations, in label order of their people.
  for (const candidate of lookups.rotationCandidates) {
    if (!inEffectiveRange(candidate.from, candidate.to, date)) continue;
    if (!cycleWorks(candidate.pattern, day - candidate.anchorDay, candidate.phase)) continue;
    slots[candidate.slot].placements.push({ personId: candidate.personId, source: "rotation" });
  }

  // Weekday rules: first every "always_off", then every "always_works".
  for (const rule of lookups.offRulesByWeekday[weekday] ?? EMPTY) {
    if (inEffectiveRange(rule.effectiveFrom, rule.effectiveTo, date)) removeFromAllSlots(slots, rule.personId);
  }
  for (const rule of lookups.worksRulesByWeekday[weekday] ?? EMPTY) {
    if (inEffectiveRange(rule.effectiveFrom, rule.effectiveTo, date)) {
      applyAlwaysWorks(slots, rule, peopleById, shiftsById, date, flags, mode);
    }
  }

  // Time off of the day; its people form the off set.
  const dayTimeOff: TimeOffEntry[] = [];
  const off = new Set<number>();
  for (const entry of lookups.timeOff) {
    if (entry.record.startDate <= date && date <= entry.record.endDate) {
      dayTimeOff.push(entry);
      off.add(entry.record.personId);
    }
  }

  for (const override of lookups.overridesByDate.get(date) ?? EMPTY) {
    applyOverride(slots, override, peopleById, shiftsById, date, flags, off, mode);
  }

  // People off leave every slot; dropped hand placements are reported.
  if (off.size > 0) {
    for (const slot of slots) {
      if (!slot.placements.some((placement) => off.has(placement.personId))) continue;
      const kept: Placement[] = [];
      for (const placement of slot.placements) {
        if (!off.has(placement.personId)) {
          kept.push(placement);
        } else if (placement.source === "override" || placement.source === "fill") {
          flags.push(overrideIgnoredFlag(date, slot.shift.id, placement.personId, labelOf(lookups, placement.personId), slot.shift.code));
        }
      }
      slot.placements = kept;
    }
  }

  // Double bookings: people in order of first appearance, each with the first of their shifts.
  const firstSlot = new Map<number, number>();
  const doubleBooked = new Set<number>();
  slots.forEach((slot, index) => {
    for (const placement of slot.placements) {
      const seen = firstSlot.get(placement.personId);
      if (seen === undefined) firstSlot.set(placement.personId, index);
      else if (seen !== index) doubleBooked.add(placement.personId);
    }
  });
  if (doubleBooked.size > 0) {
    for (const [personId, index] of firstSlot) {
      if (doubleBooked.has(personId)) flags.push(doubleBookedFlag(date, personId, slots[index].shift.id, labelOf(lookups, personId)));
    }
  }

  // Slots and their shift lines, in print order.
  const builtSlots: ShiftSlot[] = new Array(slots.length);
  const lines: DayLine[] = [];
  for (let index = 0; index < slots.length; index++) {
    const { shift, placements } = slots[index];
    if (placements.length === 0) {
      builtSlots[index] = { date, shiftId: shift.id, personId: null, personIds: [], status: "open", source: null, prints: true };
      lines.push({
        kind: "shift",
        text: lookups.openTexts[index],
        bold: false,
        align: "left",
        shiftId: shift.id,
        personId: null,
        status: "open",
        source: null,
      });
      flags.push(openSlotFlag(date, shift.id, shift.code));
      continue;
    }
    const ids = slotPeople(lookups, placements);
    const personId = ids[0];
    const source = (placements.find((placement) => placement.personId === personId) as Placement).source;
    const status = ids.length === 1 ? "filled" : "conflict";
    const label = labelOf(lookups, personId);
    builtSlots[index] = { date, shiftId: shift.id, personId, personIds: ids, status, source, prints: true };
    lines.push({
      kind: "shift",
      text: `${label} ${shift.code}`,
      bold: false,
      align: "left",
      shiftId: shift.id,
      personId,
      status,
      source,
    });
    if (status === "conflict") {
      const names = ids.map((id) => labelOf(lookups, id));
      flags.push(slotConflictFlag(date, shift.id, ids, names, shift.code));
    }
  }

  for (const entry of dayTimeOff) {
    lines.push({ kind: "timeoff", text: entry.text, bold: false, align: "right", personId: entry.record.personId });
  }

  for (const { event, exceptions } of lookups.events) {
    if (eventOccursOn(event, date, exceptions)) lines.push({ kind: "event", text: event.title, bold: event.bold, align: "left" });
  }

  return { date, weekday, lines, slots: builtSlots, flags };
}

/** Builds every day of a month text "YYYY-MM"; never fails, whatever the dataset's references. */
export function buildMonth(dataset: Dataset, month: string): BuiltMonth {
  return buildMonthAfter(null, dataset, month).built;
}

/** A built month with what it was built from, so that the next build of the month can start from it. */
export interface MonthBuild {
  dataset: Dataset;
  month: string;
  lookups: MonthLookups;
  built: BuiltMonth;
}

/** The inputs of a build besides the day changes: every other record list and the settings it reads. */
const OTHER_INPUTS = RECORD_LISTS.filter((key) => key !== "overrides");

/** True when two datasets differ at most in their day changes (by identity: lists that are not the same list count as changed). */
function onlyDayChangesDiffer(a: Dataset, b: Dataset): boolean {
  return (
    OTHER_INPUTS.every((key) => a[key] === b[key]) &&
    a.settings?.openLabel === b.settings?.openLabel &&
    a.settings?.showPeopleBy === b.settings?.showPeopleBy
  );
}

function sameRecords<T>(a: readonly T[] | undefined, b: readonly T[] | undefined): boolean {
  if (a === b) return true;
  if (!a || !b || a.length !== b.length) return false;
  return a.every((item, i) => item === b[i]);
}

/**
 * Builds the month as buildMonth does. Where `previous` is a build of the same month from a
 * dataset that differs only in its day changes (the day editor's edits), only the dates whose day
 * changes differ are resolved again; every other day is the previous build's day itself. Lists
 * and records are compared by identity, so neither dataset may have been changed in place.
 */
export function buildMonthAfter(previous: MonthBuild | null | undefined, dataset: Dataset, month: string): MonthBuild {
  let lookups: MonthLookups;
  let reuse: (date: string, index: number) => BuiltDay | undefined = () => undefined;
  if (previous && previous.month === month && onlyDayChangesDiffer(previous.dataset, dataset)) {
    const before = previous.lookups;
    const overridesByDate = overridesOfMonth(dataset, new Set(datesOfMonth(month)));
    lookups = { ...before, overridesByDate };
    reuse = (date, index) =>
      sameRecords(before.overridesByDate.get(date), overridesByDate.get(date)) ? previous.built.days[index] : undefined;
  } else {
    lookups = buildMonthLookups(dataset, month);
  }
  const days: BuiltDay[] = [];
  const flags: ScheduleFlag[] = [];
  const gaps: Gap[] = [];
  const entries: EntryIn[] = [];
  for (const date of datesOfMonth(month)) {
    const day = reuse(date, days.length) ?? resolveDay(dataset, date, lookups);
    days.push(day);
    for (const flag of day.flags) flags.push(flag);
    for (let index = 0; index < day.slots.length; index++) {
      const slot = day.slots[index];
      if (slot.status === "open") gaps.push({ date, shiftId: slot.shiftId, shiftCode: lookups.activeShifts[index].code });
      entries.push({ date, shiftId: slot.shiftId, personId: slot.personId, status: slot.status, source: slot.source ?? "rotation" });
    }
  }
  return { dataset, month, lookups, built: { month, days, flags, gaps, entries } };
}
