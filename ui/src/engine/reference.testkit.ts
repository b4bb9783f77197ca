// A plain, slow reading of the month builder's day rules for tests: every list scanned for every date,
// every sort done with the label collation itself. The real builder must give exactly the same result.
import {
  applyAlwaysWorks,
  applyOverride,
  assignmentApplies,
  compareLabels,
  comparePlainText,
  datesOfMonth,
  eventOccursOn,
  formatOpenLabel,
  inEffectiveRange,
  isActivePerson,
  removeFromAllSlots,
  scheduleLabel,
  sortIdsByScheduleLabel,
  weekdayOf,
  worksOnDate,
} from "./index";
import type { BuiltDay, BuiltMonth, Dataset, DayLine, ScheduleFlag, ShiftSlot, WorkingSlot } from "./index";


function stableSortBy<T>(items: T[], key: (item: T) => string, compare: (a: string, b: string) => number): T[] {
  return items
    .map((item, index) => ({ item, index, key: key(item) }))
    .sort((a, b) => compare(a.key, b.key) || a.index - b.index)
    .map((entry) => entry.item);
}

export function referenceMonth(d: Dataset, month: string): BuiltMonth {
  const people = new Map(d.people.map((p) => [p.id, p]));
  const shifts = new Map(d.shifts.map((s) => [s.id, s]));
  const rotations = new Map(d.rotations.map((r) => [r.id, r]));
  const types = new Map(d.timeOffTypes.map((t) => [t.id, t]));
  const mode = d.settings.showPeopleBy ?? "id";
  const label = (id: number) => scheduleLabel(people, id, mode);
  const active = d.shifts.filter((s) => s.active).sort((a, b) => a.printOrder - b.printOrder || a.id - b.id);

  const days = datesOfMonth(month).map((date): BuiltDay => {
    const weekday = weekdayOf(date);
    const flags: ScheduleFlag[] = [];
    const slots: WorkingSlot[] = active.map((shift) => ({ shift, placements: [] }));
    const applying = d.assignments.filter((a) => {
      const rotation = rotations.get(a.rotationId);
      return assignmentApplies(a, date, people, rotations, shifts) && rotation && worksOnDate(rotation.pattern, rotation.anchorDate, a.phase, date);
    });
    for (const a of stableSortBy(applying, (x) => label(x.personId), compareLabels)) {
      slots.find((s) => s.shift.id === a.shiftId)?.placements.push({ personId: a.personId, source: "rotation" });
    }
    const rules = d.weekdayRules.filter(
      (r) => r.weekday === weekday && inEffectiveRange(r.effectiveFrom, r.effectiveTo, date) && isActivePerson(people, r.personId),
    );
    for (const r of rules) if (r.kind === "always_off") removeFromAllSlots(slots, r.personId);
    const works = rules.filter((r) => r.kind === "always_works" && r.shiftId !== null);
    for (const r of stableSortBy(works, (x) => label(x.personId), compareLabels)) applyAlwaysWorks(slots, r, people, shifts, date, flags, mode);
    const dayOff = d.timeOff.filter((t) => isActivePerson(people, t.personId) && t.startDate <= date && date <= t.endDate);
    const off = new Set(dayOff.map((t) => t.personId));
    for (const o of d.overrides.filter((x) => x.date === date)) applyOverride(slots, o, people, shifts, date, flags, off, mode);
    for (const slot of slots) {
      for (const p of slot.placements) {
        if (off.has(p.personId) && (p.source === "override" || p.source === "fill")) {
          flags.push({ kind: "override_ignored", date, shiftId: slot.shift.id, personId: p.personId,
            message: `Override placing ${label(p.personId)} on ${slot.shift.code} was ignored because they are on time off` });
        }
      }
      slot.placements = slot.placements.filter((p) => !off.has(p.personId));
    }
    const shiftsOf = new Map<number, number[]>();
    for (const slot of slots) for (const p of slot.placements) {
      const list = shiftsOf.get(p.personId) ?? [];
      if (!list.includes(slot.shift.id)) list.push(slot.shift.id);
      shiftsOf.set(p.personId, list);
    }
    for (const [personId, list] of shiftsOf) {
      if (list.length > 1) flags.push({ kind: "double_booked", date, personId, shiftId: list[0], message: `${label(personId)} is booked on more than one shift this day` });
    }
    const built: ShiftSlot[] = [];
    const lines: DayLine[] = [];
    for (const { shift, placements } of slots) {
      const ids = sortIdsByScheduleLabel(placements.map((p) => p.personId), people, mode).filter((id, i, all) => all.indexOf(id) === i);
      if (ids.length === 0) {
        built.push({ date, shiftId: shift.id, personId: null, personIds: [], status: "open", source: null, prints: true });
        lines.push({ kind: "shift", text: formatOpenLabel(d.settings.openLabel, shift.code), bold: false, align: "left", shiftId: shift.id, personId: null, status: "open", source: null });
        flags.push({ kind: "open_slot", date, shiftId: shift.id, message: `${shift.code} is open` });
        continue;
      }
      const source = placements.find((p) => p.personId === ids[0])!.source;
      const status = ids.length === 1 ? "filled" : "conflict";
      built.push({ date, shiftId: shift.id, personId: ids[0], personIds: ids, status, source, prints: true });
      lines.push({ kind: "shift", text: `${label(ids[0])} ${shift.code}`, bold: false, align: "left", shiftId: shift.id, personId: ids[0], status, source });
      if (status === "conflict") {
        flags.push({ kind: "slot_conflict", date, shiftId: shift.id, personId: ids[0], otherPersonId: ids[1],
          message: `${ids.map(label).join(" and ")} are both placed on ${shift.code}. Printing ${label(ids[0])}.` });
      }
    }
    const typeLabel = (typeId: number) => types.get(typeId)?.printLabel ?? "";
    const offLines = dayOff
      .map((t, index) => ({ t, index }))
      .sort((a, b) => compareLabels(label(a.t.personId), label(b.t.personId)) || comparePlainText(typeLabel(a.t.typeId), typeLabel(b.t.typeId)) || a.index - b.index);
    for (const { t } of offLines) {
      lines.push({ kind: "timeoff", text: `${label(t.personId)} ${types.get(t.typeId)?.printLabel ?? "OFF"}`, bold: false, align: "right", personId: t.personId });
    }
    const occurring = d.events
      .map((e, index) => ({ e, index }))
      .filter(({ e }) => eventOccursOn(e, date, new Set(d.eventExceptions.filter((x) => x.eventId === e.id).map((x) => x.date))))
      .sort((a, b) => comparePlainText(a.e.startDate, b.e.startDate) || comparePlainText(a.e.title, b.e.title) || a.index - b.index);
    for (const { e } of occurring) lines.push({ kind: "event", text: e.title, bold: e.bold, align: "left" });
    return { date, weekday, lines, slots: built, flags };
  });

  return {
    month,
    days,
    flags: days.flatMap((day) => day.flags),
    gaps: days.flatMap((day) => day.slots.filter((s) => s.status === "open").map((s) => ({ date: s.date, shiftId: s.shiftId, shiftCode: shifts.get(s.shiftId)!.code }))),
    entries: days.flatMap((day) => day.slots.map((s) => ({ date: s.date, shiftId: s.shiftId, personId: s.personId, status: s.status, source: s.source ?? ("rotation" as const) }))),
  };
}
