#!/usr/bin/env node
// Writes the shared datasets small.json, medium.json and large.json next to this script.
// Deterministic: a seeded generator, fixed dates, no clock and no dependencies.
// Run: node testdata/generate.mjs [output folder, default this script's folder]
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const outDir = process.argv[2] ?? dirname(fileURLToPath(import.meta.url));

// ------------------------------------------------------------------ seeded numbers

function mulberry32(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function makeRandom(seed) {
  const next = mulberry32(seed);
  const int = (lo, hi) => lo + Math.floor(next() * (hi - lo + 1));
  const pick = (list) => list[Math.floor(next() * list.length)];
  const chance = (p) => next() < p;
  const shuffle = (list) => {
    const out = list.slice();
    for (let i = out.length - 1; i > 0; i--) {
      const j = Math.floor(next() * (i + 1));
      [out[i], out[j]] = [out[j], out[i]];
    }
    return out;
  };
  return { next, int, pick, chance, shuffle };
}

// ------------------------------------------------------------------ dates (UTC, no time zone)

const DAY_MS = 86400000;
const toDay = (text) => Date.UTC(+text.slice(0, 4), +text.slice(5, 7) - 1, +text.slice(8, 10)) / DAY_MS;
const fromDay = (day) => new Date(day * DAY_MS).toISOString().slice(0, 10);
const addDays = (text, n) => fromDay(toDay(text) + n);
const weekdayOfText = (text) => new Date(toDay(text) * DAY_MS).getUTCDay();

const YEAR_START = "2026-01-01";
const YEAR_DAYS = 365;
const dateInYear = (rnd) => addDays(YEAR_START, rnd.int(0, YEAR_DAYS - 1));

// ------------------------------------------------------------------ definitions shared with the page

function readEngineJson(name) {
  return JSON.parse(readFileSync(new URL(`../ui/src/engine/${name}`, import.meta.url), "utf8"));
}

// ------------------------------------------------------------------ records, keys in declaration order

const person = (id, badge, name, employment, active, notes) => ({ id, badge, name, employment, active, notes });
const shift = (id, code, label, startTime, endTime, printOrder, active) =>
  ({ id, code, label, startTime, endTime, printOrder, active });
const rotation = (id, name, cycleLengthDays, pattern, anchorDate) => ({ id, name, cycleLengthDays, pattern, anchorDate });
const assignment = (id, personId, rotationId, shiftId, phase, crewLabel, effectiveFrom, effectiveTo) =>
  ({ id, personId, rotationId, shiftId, phase, crewLabel, effectiveFrom, effectiveTo });
const weekdayRule = (id, personId, weekday, kind, shiftId, effectiveFrom, effectiveTo) =>
  ({ id, personId, weekday, kind, shiftId, effectiveFrom, effectiveTo });
const timeOffType = (id, code, printLabel) => ({ id, code, printLabel });
const timeOff = (id, personId, typeId, startDate, endDate, note) => ({ id, personId, typeId, startDate, endDate, note });
const scheduleEvent = (id, title, bold, startDate, endDate, recurrence, interval, ruleDetail) =>
  ({ id, title, bold, startDate, endDate, recurrence, interval, ruleDetail });
const eventException = (eventId, date) => ({ eventId, date });
const dayOverride = (id, date, shiftId, personId, kind, note) => ({ id, date, shiftId, personId, kind, note });

// The page's default settings, with the wizard finished.
const DEFAULT_SETTINGS = readEngineJson("defaultSettings.json");

function settings(overrides) {
  return { ...DEFAULT_SETTINGS, wizardDone: true, ...overrides };
}

const dataset = (parts) => ({
  people: parts.people,
  shifts: parts.shifts,
  rotations: parts.rotations,
  assignments: parts.assignments,
  weekdayRules: parts.weekdayRules,
  timeOffTypes: parts.timeOffTypes,
  timeOff: parts.timeOff,
  events: parts.events,
  eventExceptions: parts.eventExceptions,
  overrides: parts.overrides,
  settings: parts.settings,
});

// The five presets, as the rotation editor and the setup wizard offer them.
// The page's rotation presets as [name, pattern], under this script's keys.
const pagePreset = (id) => {
  const preset = readEngineJson("rotationPresets.json").find((p) => p.id === id);
  return [preset.name, preset.pattern];
};
const PRESETS = {
  pitman: pagePreset("pitman"),
  threeFour: pagePreset("three-four"),
  weekOnOff: pagePreset("week-on-week-off"),
  fourFour: pagePreset("four-on-four-off"),
  weekdays: pagePreset("weekdays"),
};
const presetRotation = (id, key, anchorDate) => rotation(id, PRESETS[key][0], PRESETS[key][1].length, PRESETS[key][1], anchorDate);

// Crews per preset: label and phase that make the crews cover each other.
const CREWS = {
  pitman: [["Y", 0], ["X", 7]],
  threeFour: [["Red", 0], ["Blue", -7]],
  weekOnOff: [["North", 0], ["South", 7]],
  fourFour: [["A", 0], ["B", 4]],
  weekdays: [[null, 0]],
};

const FIRST = ["Ava", "Ben", "Chloé", "Dan", "Eli", "Fatima", "Gus", "Hana", "Ines", "Jon", "Kai", "Lena", "Mo", "Nia",
  "Omar", "Pia", "Quinn", "Rosa", "Sam", "Tess", "Uma", "Vic", "Wen", "Xavi", "Yara", "Zoe", "Ángel", "björn"];
const LAST = ["Ames", "Brook", "Chen", "Diaz", "Evans", "Frost", "Garcia", "Holt", "Iyer", "Jones", "Khan", "Lopez",
  "Moore", "Nguyen", "Okafor", "Patel", "Reyes", "Silva", "Tran", "Ueda", "Vance", "Walsh", "Young", "Zeller"];

// ------------------------------------------------------------------ small: the setup wizard's default team

function small() {
  const anchor = "2026-01-01";
  const codes = ["A", "B", "B2", "C"];
  return dataset({
    people: [person(1, "1", null, "full", true, null), person(2, "2", null, "full", true, null), person(3, "3", null, "part", true, null)],
    shifts: codes.map((code, i) => shift(i + 1, code, code, null, null, i + 1, true)),
    rotations: [presetRotation(1, "pitman", anchor)],
    assignments: [assignment(1, 1, 1, 1, 0, "Y", anchor, null), assignment(2, 2, 1, 1, 0, "Y", anchor, null)],
    weekdayRules: [],
    timeOffTypes: [timeOffType(1, "VAC", "VAC"), timeOffType(2, "SICK", "SICK")],
    timeOff: [],
    events: [],
    eventExceptions: [],
    overrides: [],
    settings: settings({}),
  });
}

// ------------------------------------------------------------------ medium and large

function shiftsFor(rnd, count, inactiveCount) {
  const groups = count <= 8 ? ["D", "E", "N", "W"] : ["A", "B", "C", "D", "N"];
  const perGroup = Math.ceil(count / groups.length);
  const times = { A: ["06:00", "14:00"], B: ["14:00", "22:00"], C: ["22:00", "06:00"], D: ["07:00", "15:00"],
    E: ["15:00", "23:00"], N: ["23:00", "07:00"], W: ["09:00", "17:00"] };
  const made = [];
  for (let i = 0; i < count; i++) {
    const group = groups[Math.floor(i / perGroup)];
    const n = (i % perGroup) + 1;
    const code = n === 1 ? group : `${group}${n}`;
    const [start, end] = times[group];
    const hasTimes = rnd.chance(0.85);
    // Some shifts share a print order so that the id decides between them.
    const printOrder = i === 3 ? made[2].printOrder : (i + 1) * 10;
    made.push(shift(0, code, rnd.chance(0.8) ? `${group === "N" ? "Night" : "Post"} ${code}` : null,
      hasTimes ? start : null, hasTimes ? end : null, printOrder, true));
  }
  // Ids are not in print order: the list is shuffled before ids are given out.
  const ordered = rnd.shuffle(made).map((s, i) => ({ ...s, id: i + 1 }));
  for (const s of rnd.shuffle(ordered).slice(0, inactiveCount)) s.active = false;
  return ordered;
}

function peopleFor(rnd, count, { fullShare, inactiveCount, placeholderCount, badgeStyle }) {
  const people = [];
  const usedBadges = new Set();
  for (let id = 1; id <= count; id++) {
    let badge;
    do {
      badge = badgeStyle === "numeric" ? String(rnd.int(1, count * 4)) : `E${String(rnd.int(1, count * 5)).padStart(rnd.chance(0.7) ? 4 : 1, "0")}`;
    } while (usedBadges.has(badge));
    usedBadges.add(badge);
    const name = rnd.chance(0.93) ? `${rnd.pick(FIRST)} ${rnd.pick(LAST)}` : null;
    const notes = rnd.chance(0.15) ? rnd.pick(["Prefers days", "Union rep", "Trainer", "Light duty until spring", "Keyholder"]) : null;
    people.push(person(id, badge, name, rnd.chance(fullShare) ? "full" : "part", true, notes));
  }
  // People without an ID carry the placeholder badge; they always have a name.
  for (const p of rnd.shuffle(people).slice(0, placeholderCount)) {
    p.badge = `~${p.id}`;
    if (p.name === null) p.name = `${rnd.pick(FIRST)} ${rnd.pick(LAST)}`;
  }
  for (const p of rnd.shuffle(people).slice(0, inactiveCount)) p.active = false;
  return people;
}

function rotationsFor() {
  return [
    presetRotation(1, "pitman", "2026-01-01"),
    presetRotation(2, "threeFour", "2025-12-29"),
    presetRotation(3, "weekOnOff", "2026-01-05"),
    presetRotation(4, "fourFour", "2025-11-30"),
    presetRotation(5, "weekdays", "2025-12-28"),
  ];
}
const ROTATION_KEYS = ["pitman", "threeFour", "weekOnOff", "fourFour", "weekdays"];

// Staffs the active shifts: each shift gets one rotation and its crews, one full-timer per crew per period.
// Periods split the year, so some people hand over mid-year; a few crews get a second person, which makes conflicts.
function assignmentsFor(rnd, people, shifts, periods, doubleShare) {
  const fullTimers = rnd.shuffle(people.filter((p) => p.employment === "full"));
  let next = 0;
  const takeFullTimer = () => fullTimers[next++ % fullTimers.length];
  const out = [];
  const bounds = [];
  for (let k = 0; k < periods; k++) {
    const from = k === 0 ? "2025-10-01" : addDays(YEAR_START, Math.floor((YEAR_DAYS * k) / periods));
    const to = k === periods - 1 ? null : addDays(YEAR_START, Math.floor((YEAR_DAYS * (k + 1)) / periods) - 1);
    bounds.push([from, to]);
  }
  for (const s of shifts) {
    const rotationIndex = s.active ? rnd.int(0, 3) : 4;
    const key = ROTATION_KEYS[rotationIndex];
    for (const [from, to] of bounds) {
      for (const [crew, phase] of CREWS[key]) {
        const staff = rnd.chance(doubleShare) ? 2 : 1;
        for (let n = 0; n < staff; n++) {
          const p = takeFullTimer();
          // Phases are sometimes written one cycle away, negative included: the same day of the cycle.
          const shiftedPhase = rnd.chance(0.15) ? phase - PRESETS[key][1].length : phase;
          out.push(assignment(out.length + 1, p.id, rotationIndex + 1, s.id, shiftedPhase, crew, from, to));
        }
      }
    }
  }
  // A few office posts on fixed weekdays.
  const activeShifts = shifts.filter((s) => s.active);
  for (let n = 0; n < Math.max(2, Math.floor(shifts.length / 4)); n++) {
    out.push(assignment(out.length + 1, takeFullTimer().id, 5, rnd.pick(activeShifts).id, 0, null, "2026-02-01", rnd.chance(0.5) ? "2026-10-31" : null));
  }
  return out;
}

function weekdayRulesFor(rnd, people, shifts, count) {
  const partTimers = people.filter((p) => p.employment === "part");
  const activeShifts = shifts.filter((s) => s.active);
  const inactiveShift = shifts.find((s) => !s.active);
  const out = [];
  for (let n = 0; n < count; n++) {
    const kindWorks = n % 3 !== 2;
    const p = kindWorks && partTimers.length ? rnd.pick(partTimers) : rnd.pick(people);
    const weekday = kindWorks ? rnd.pick([0, 6, 6, 0, 5, 3]) : rnd.int(0, 6);
    let shiftId = null;
    if (kindWorks) {
      // Mostly an active shift; now and then an inactive one or none at all, which a rule may hold.
      shiftId = n === 4 && inactiveShift ? inactiveShift.id : n === 7 ? null : rnd.pick(activeShifts).id;
    }
    const from = rnd.pick(["2025-06-01", "2026-01-01", "2026-03-15", "2026-07-01"]);
    const to = rnd.chance(0.3) ? addDays(from, rnd.int(60, 240)) : null;
    out.push(weekdayRule(out.length + 1, p.id, weekday, kindWorks ? "always_works" : "always_off", shiftId, from, to));
  }
  return out;
}

const TIME_OFF_TYPES = [timeOffType(1, "VAC", "VAC"), timeOffType(2, "SICK", "SICK"), timeOffType(3, "TRN", "Training"),
  timeOffType(4, "JURY", "Jury duty"), timeOffType(5, "PERS", "Personal")];

function timeOffFor(rnd, people, count) {
  const out = [];
  for (let n = 0; n < count; n++) {
    const typeId = rnd.pick([1, 1, 1, 1, 2, 2, 3, 4, 5]);
    const start = dateInYear(rnd);
    const length = typeId === 1 ? rnd.int(1, 14) : typeId === 2 ? rnd.int(1, 4) : rnd.int(1, 3);
    const note = rnd.chance(0.2) ? rnd.pick(["Approved", "Doctor's note on file", "Half day first day", "Swap agreed"]) : null;
    out.push(timeOff(n + 1, rnd.pick(people).id, typeId, start, addDays(start, length - 1), note));
  }
  return out;
}

// Every recurrence kind, with rule details of the forms the page writes, some bold, some ended.
function eventsFor(rnd, extra) {
  const base = [
    scheduleEvent(1, "Staff meeting", true, "2026-01-06", null, "weekly", null, { weekdays: [2] }),
    scheduleEvent(2, "Fire drill", false, "2026-01-12", "2026-11-30", "every_n_weeks", 6, null),
    scheduleEvent(3, "Payday", false, "2026-01-15", null, "monthly_date", null, null),
    scheduleEvent(4, "Safety walk", false, "2026-01-01", null, "monthly_nth_weekday", null, { nth: [1, 3], weekday: 4 }),
    scheduleEvent(5, "Stock count", true, "2026-01-01", null, "monthly_nth_weekday", null, { nth: [-1], weekday: 5 }),
    scheduleEvent(6, "Independence Day", true, "2020-07-04", null, "yearly", null, null),
    scheduleEvent(7, "Plant shutdown", true, "2026-08-14", null, "none", null, null),
    scheduleEvent(8, "Gym open", false, "2026-03-02", "2026-09-30", "weekly", null, { weekdays: [1, 3, 5] }),
    scheduleEvent(9, "Audit", false, "2026-05-18", null, "every_n_weeks", 2, null),
    scheduleEvent(10, "Month end", false, "2026-01-31", null, "monthly_date", null, null),
    scheduleEvent(11, "New Year's Day", true, "2019-01-01", null, "yearly", null, null),
    scheduleEvent(12, "Leap day check", false, "2024-02-29", null, "yearly", null, null),
    scheduleEvent(13, "Pay review", false, "2026-02-01", null, "weekly", null, {}),
    scheduleEvent(14, "Inventory", false, "2026-04-01", null, "monthly_nth_weekday", null, { nth: [2, -1], weekday: 1 }),
  ];
  const titles = ["Training", "Visit", "Open day", "Inspection", "Team lunch", "Maintenance", "Delivery", "Town hall"];
  const kinds = ["none", "none", "weekly", "every_n_weeks", "monthly_date", "monthly_nth_weekday", "yearly"];
  for (let n = 0; n < extra; n++) {
    const recurrence = rnd.pick(kinds);
    const start = dateInYear(rnd);
    const ended = recurrence !== "none" && rnd.chance(0.3);
    let interval = null;
    let ruleDetail = null;
    if (recurrence === "every_n_weeks") interval = rnd.int(1, 4);
    if (recurrence === "weekly") ruleDetail = { weekdays: rnd.shuffle([0, 1, 2, 3, 4, 5, 6]).slice(0, rnd.int(1, 3)).sort() };
    if (recurrence === "monthly_nth_weekday") ruleDetail = { nth: [rnd.pick([1, 2, 3, 4, -1])], weekday: rnd.int(0, 6) };
    base.push(scheduleEvent(base.length + 1, `${rnd.pick(titles)} ${n + 1}`, rnd.chance(0.2), start,
      ended ? addDays(start, rnd.int(30, 200)) : null, recurrence, interval, ruleDetail));
  }
  return base;
}

function exceptionsFor(rnd, events, count) {
  const seen = new Set();
  const out = [];
  // Dates on which the weekly staff meeting would fall, and a few plain other dates.
  const tuesdays = [];
  for (let d = 0; d < YEAR_DAYS; d++) if (weekdayOfText(addDays(YEAR_START, d)) === 2) tuesdays.push(addDays(YEAR_START, d));
  for (let n = 0; out.length < count && n < count * 10; n++) {
    const event = n % 2 === 0 ? events[0] : rnd.pick(events);
    const date = event.id === 1 ? rnd.pick(tuesdays) : event.id === 3 ? `2026-${String(rnd.int(1, 12)).padStart(2, "0")}-15` : dateInYear(rnd);
    const key = `${event.id}|${date}`;
    if (seen.has(key)) continue;
    seen.add(key);
    out.push(eventException(event.id, date));
  }
  return out;
}

// One override per (date, shiftId); all three kinds. Removes carry no person.
function overridesFor(rnd, people, shifts, count) {
  const activePeople = people.filter((p) => p.active);
  const partTimers = activePeople.filter((p) => p.employment === "part");
  const pairs = [];
  for (let d = 0; d < YEAR_DAYS; d++) for (const s of shifts) pairs.push([d, s.id]);
  const chosen = rnd.shuffle(pairs).slice(0, count).sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  const notes = ["Swap", "Cover for leave", "Short staffed", "Agreed by phone", "Training cover"];
  return chosen.map(([d, shiftId], i) => {
    const roll = rnd.next();
    const kind = roll < 0.15 ? "remove" : roll < 0.5 ? "fill" : "replace";
    const who = kind === "remove" ? null : kind === "fill" && partTimers.length ? rnd.pick(partTimers).id : rnd.pick(activePeople).id;
    // Now and then an override names a person who has since left (inactive).
    const personId = who !== null && rnd.chance(0.02) ? rnd.pick(people).id : who;
    return dayOverride(i + 1, addDays(YEAR_START, d), shiftId, personId, kind, rnd.chance(0.3) ? rnd.pick(notes) : null);
  });
}

function team(seed, size) {
  const rnd = makeRandom(seed);
  const shifts = shiftsFor(rnd, size.shifts, size.inactiveShifts);
  const people = peopleFor(rnd, size.people, size.peopleOptions);
  const events = eventsFor(rnd, size.extraEvents);
  return dataset({
    people,
    shifts,
    rotations: rotationsFor(),
    assignments: assignmentsFor(rnd, people, shifts, size.periods, size.doubleShare),
    weekdayRules: weekdayRulesFor(rnd, people, shifts, size.weekdayRules),
    timeOffTypes: TIME_OFF_TYPES.map((t) => ({ ...t })),
    timeOff: timeOffFor(rnd, people, size.timeOff),
    events,
    eventExceptions: exceptionsFor(rnd, events, size.exceptions),
    overrides: overridesFor(rnd, people, shifts, size.overrides),
    settings: settings(size.settings),
  });
}

const medium = () => team(40, {
  shifts: 8, inactiveShifts: 1, people: 40,
  peopleOptions: { fullShare: 0.65, inactiveCount: 2, placeholderCount: 3, badgeStyle: "numeric" },
  periods: 2, doubleShare: 0.05, weekdayRules: 14, timeOff: 160, extraEvents: 6, exceptions: 12, overrides: 300,
  settings: { subtitle: "Main Street Clinic", showPeopleBy: "name", showMiniCalendars: true, paper: "legal" },
});

const large = () => team(300, {
  shifts: 20, inactiveShifts: 2, people: 300,
  peopleOptions: { fullShare: 0.7, inactiveCount: 9, placeholderCount: 6, badgeStyle: "letter" },
  periods: 4, doubleShare: 0.08, weekdayRules: 90, timeOff: 2000, extraEvents: 30, exceptions: 40, overrides: 5000,
  settings: { subtitle: "Riverside Distribution Centre", backupFolder: "/media/usb/dovanta", lastOffpcBackupAt: "2026-11-30T17:05:12+01:00", offpcReminderDays: 7 },
});

for (const [name, make] of [["small", small], ["medium", medium], ["large", large]]) {
  const text = `${JSON.stringify(make())}\n`;
  writeFileSync(join(outDir, `${name}.json`), text);
  console.log(`${name}.json: ${text.length} bytes`);
}
