// Person labels of built schedules and the collation that orders labels and other texts.
import type { Person } from "./types";

export type PeopleById = ReadonlyMap<number, Person>;

/**
 * A collator of the user interface's language. A C/POSIX environment resolves to the "posix" variant,
 * which orders by code point (every capital before every small letter); English stands in for it then.
 */
export function interfaceCollator(options: Intl.CollatorOptions, locale?: string): Intl.Collator {
  const collator = new Intl.Collator(locale, options);
  return /-u(-\w+)*-va-posix\b/i.test(collator.resolvedOptions().locale) ? new Intl.Collator("en", options) : collator;
}

// Numeric digit runs for labels (2 before 10, 01 equal to 1); case and accents only break ties.
const labelCollator = interfaceCollator({ numeric: true, sensitivity: "variant" });
const plainCollator = interfaceCollator({ sensitivity: "variant" });

/** Natural, locale-aware order of person labels. */
export function compareLabels(a: string, b: string): number {
  return labelCollator.compare(a, b);
}

/** The same locale-aware order without numeric digit runs, for the other sorted texts. */
export function comparePlainText(a: string, b: string): number {
  return plainCollator.compare(a, b);
}

/** A badge beginning with "~" is the placeholder of a person without an ID and counts as empty. */
function badgePart(badge: unknown): string {
  if (typeof badge !== "string" || badge.startsWith("~")) return "";
  return badge.trim();
}

function namePart(name: unknown): string {
  return typeof name === "string" ? name.trim() : "";
}

/** Label in built schedules: by name when mode is exactly "name", else by badge; the id as text when both are empty. */
export function scheduleLabel(people: PeopleById, personId: number, mode: string | null | undefined): string {
  const person = people.get(personId);
  if (!person) return String(personId);
  const badge = badgePart(person.badge);
  const name = namePart(person.name);
  if (mode === "name") return name || badge || String(personId);
  return badge || name || String(personId);
}

/** A new list of the same ids (repeats kept), stably ordered by their schedule labels. */
export function sortIdsByScheduleLabel(ids: readonly number[], people: PeopleById, mode: string | null | undefined): number[] {
  const labelled = ids.map((id) => ({ id, label: scheduleLabel(people, id, mode) }));
  labelled.sort((a, b) => compareLabels(a.label, b.label));
  return labelled.map((entry) => entry.id);
}

export function isActivePerson(people: PeopleById, personId: number): boolean {
  return people.get(personId)?.active === true;
}

/**
 * Dense ranks of labels in `compare` order: equal labels share a rank, so a stable sort by rank
 * gives the same order as a stable sort with `compare` itself.
 */
export function rankTexts(texts: readonly string[], compare: (a: string, b: string) => number): Map<string, number> {
  const distinct = Array.from(new Set(texts)).sort(compare);
  const ranks = new Map<string, number>();
  let rank = 0;
  for (let i = 0; i < distinct.length; i++) {
    if (i > 0 && compare(distinct[i - 1], distinct[i]) !== 0) rank++;
    ranks.set(distinct[i], rank);
  }
  return ranks;
}
