// The wizard's working answers, their starting values and the small rules the steps share.
import type { Employment, Settings, WeekdayRuleKind } from "../engine/types";
import { wholeNumberOf } from "../edits/wholeNumbers";

export type ShowPeopleBy = "name" | "id";

export interface WizardPerson {
  id: string;
  name: string;
  employment: Employment;
}

export interface WizardCrew {
  label: string;
  phase: number;
}

export interface WizardRule {
  /** The person key of the row the rule belongs to. */
  id: string;
  weekday: number;
  kind: WeekdayRuleKind;
  shift: string;
}

export interface WizardChoice {
  crew: string;
  shift: string;
}

export interface WizardAnswers {
  subtitle: string;
  paper: string;
  showPeopleBy: ShowPeopleBy;
  shifts: string[];
  people: WizardPerson[];
  presetId: string;
  anchor: string;
  crews: WizardCrew[];
  /** The crew and shift chosen for a full-timer, by person key. */
  assigned: Record<string, WizardChoice>;
  rules: WizardRule[];
}

export const DEFAULT_SUBTITLE = "Schedule";
export const DEFAULT_SHIFT_CODES: readonly string[] = ["A", "B", "B2", "C"];
/** The date used for the rotation's start and the effective-from dates when the start date is empty. */
export const FALLBACK_ANCHOR = "2026-01-01";

/** The two crews of the 2-2-3 pattern, or one crew for every other preset. */
export function crewsForPreset(presetId: string): WizardCrew[] {
  return presetId === "pitman"
    ? [
        { label: "Y", phase: 0 },
        { label: "X", phase: 7 },
      ]
    : [{ label: "A", phase: 0 }];
}

export function blankPerson(employment: Employment = "full"): WizardPerson {
  return { id: "", name: "", employment };
}

/** The starting answers; only the subtitle, paper and way of showing people come from the settings. */
export function initialAnswers(settings: Settings, month: string): WizardAnswers {
  return {
    subtitle: settings.subtitle === "" ? DEFAULT_SUBTITLE : settings.subtitle,
    paper: settings.paper,
    showPeopleBy: settings.showPeopleBy === "name" ? "name" : "id",
    shifts: [...DEFAULT_SHIFT_CODES],
    people: [blankPerson("full"), blankPerson("full"), blankPerson("part")],
    presetId: "pitman",
    anchor: `${month}-01`,
    crews: crewsForPreset("pitman"),
    assigned: {},
    rules: [],
  };
}

/** The ID trimmed, or the name trimmed when there is no ID; empty when the row has neither. */
export function personKey(row: Pick<WizardPerson, "id" | "name">): string {
  return row.id.trim() || row.name.trim();
}

/** What a person row is called in the choices: its name, or its ID without a name. */
export function personTitle(row: Pick<WizardPerson, "id" | "name">): string {
  return row.name.trim() || row.id.trim();
}

/** The codes trimmed, blank ones dropped, in order; duplicates stay. */
export function nonBlankCodes(shifts: readonly string[]): string[] {
  return shifts.map((code) => code.trim()).filter((code) => code !== "");
}

/**
 * A phase field's text as a whole number: empty or unreadable text gives 0, and a fraction is cut
 * off, because phases are whole numbers and a fractional one would be refused on save; a number
 * beyond the whole numbers a phase can hold gives null, and the field keeps the phase it had.
 */
export function readPhase(text: string): number | null {
  if (Number.isNaN(Number(text))) return 0;
  return wholeNumberOf(text, Math.trunc);
}
