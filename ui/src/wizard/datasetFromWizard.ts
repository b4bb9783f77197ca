// Turns the wizard's answers into a whole first dataset, and the smaller dataset of "Skip for now".
import { emptyDataset, rotationPresets } from "../engine";
import type { Assignment, Dataset, Person, Shift, WeekdayRule } from "../engine/types";
import {
  DEFAULT_SHIFT_CODES,
  DEFAULT_SUBTITLE,
  FALLBACK_ANCHOR,
  nonBlankCodes,
  type WizardAnswers,
  type WizardChoice,
} from "./answers";

/** Shift n (from 1) for the n-th code, printing in the same order. */
function shiftsFromCodes(codes: readonly string[]): Shift[] {
  return codes.map((code, i) => ({
    id: i + 1,
    code,
    label: code,
    startTime: null,
    endTime: null,
    printOrder: i + 1,
    active: true,
  }));
}

interface KeptPerson {
  key: string;
  person: Person;
}

/** Rows whose printed field is filled, first of equal keys kept, numbered from 1 in kept order. */
function keptPeople(answers: WizardAnswers): KeptPerson[] {
  const kept: KeptPerson[] = [];
  const keys = new Set<string>();
  for (const row of answers.people) {
    const id = row.id.trim();
    const name = row.name.trim();
    const printed = answers.showPeopleBy === "name" ? name : id;
    const key = id || name;
    if (printed === "" || keys.has(key)) continue;
    keys.add(key);
    const n = kept.length + 1;
    kept.push({
      key,
      person: { id: n, badge: id || `~${n}`, name: name || null, employment: row.employment, active: true, notes: null },
    });
  }
  return kept;
}

export function datasetFromWizard(answers: WizardAnswers): Dataset {
  const data = emptyDataset();
  data.settings.wizardDone = true;
  data.settings.subtitle = answers.subtitle.trim() || DEFAULT_SUBTITLE;
  data.settings.paper = answers.paper;
  data.settings.showPeopleBy = answers.showPeopleBy;

  const codes = nonBlankCodes(answers.shifts);
  data.shifts = shiftsFromCodes(codes);
  // Among equal codes the later shift wins, so a code names the shift with the highest id.
  const shiftIdByCode = new Map(data.shifts.map((shift) => [shift.code, shift.id]));

  const people = keptPeople(answers);
  data.people = people.map((kept) => kept.person);

  const preset = rotationPresets.find((p) => p.id === answers.presetId) ?? rotationPresets[0];
  const anchor = answers.anchor || FALLBACK_ANCHOR;
  data.rotations = [
    { id: 1, name: preset.name, cycleLengthDays: preset.cycleLengthDays, pattern: preset.pattern, anchorDate: anchor },
  ];

  const firstChoice: WizardChoice = { crew: answers.crews[0]?.label ?? "", shift: codes[0] ?? "" };
  const assignments: Assignment[] = [];
  for (const { key, person } of people) {
    if (person.employment !== "full") continue;
    const choice = Object.hasOwn(answers.assigned, key) ? answers.assigned[key] : firstChoice;
    const crew = answers.crews.find((c) => c.label === choice.crew) ?? answers.crews[0];
    const shiftId = shiftIdByCode.get(choice.shift);
    if (crew === undefined || shiftId === undefined) continue;
    assignments.push({
      id: assignments.length + 1,
      personId: person.id,
      rotationId: 1,
      shiftId,
      phase: crew.phase,
      crewLabel: crew.label === "" ? null : crew.label,
      effectiveFrom: anchor,
      effectiveTo: null,
    });
  }
  data.assignments = assignments;

  const personIdByKey = new Map(people.map(({ key, person }) => [key, person.id]));
  const rules: WeekdayRule[] = [];
  for (const rule of answers.rules) {
    const personId = personIdByKey.get(rule.id.trim());
    if (personId === undefined) continue;
    rules.push({
      id: rules.length + 1,
      personId,
      weekday: rule.weekday,
      kind: rule.kind,
      shiftId: rule.kind === "always_works" ? (shiftIdByCode.get(rule.shift) ?? null) : null,
      effectiveFrom: anchor,
      effectiveTo: null,
    });
  }
  data.weekdayRules = rules;
  return data;
}

/** "Skip for now": the default shifts and the first page's subtitle (as typed) and paper, nothing else. */
export function skipDataset(subtitle: string, paper: string): Dataset {
  const data = emptyDataset();
  data.settings.wizardDone = true;
  data.settings.subtitle = subtitle === "" ? DEFAULT_SUBTITLE : subtitle;
  data.settings.paper = paper;
  data.shifts = shiftsFromCodes(DEFAULT_SHIFT_CODES);
  return data;
}
