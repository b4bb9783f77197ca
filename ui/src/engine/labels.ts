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
  return fullRanking(new Set(texts), compare).ranks;
}

/** The distinct texts in order, whether each compares equal to the one before it, and their dense ranks. */
interface Ranking {
  sorted: string[];
  tied: boolean[];
  ranks: Map<string, number>;
}

function ranksOf(sorted: readonly string[], tied: readonly boolean[]): Map<string, number> {
  const ranks = new Map<string, number>();
  let rank = 0;
  for (let i = 0; i < sorted.length; i++) {
    if (i > 0 && !tied[i]) rank++;
    ranks.set(sorted[i], rank);
  }
  return ranks;
}

function fullRanking(distinct: ReadonlySet<string>, compare: (a: string, b: string) => number): Ranking {
  const sorted = Array.from(distinct).sort(compare);
  const tied = sorted.map((text, i) => i > 0 && compare(sorted[i - 1], text) === 0);
  return { sorted, tied, ranks: ranksOf(sorted, tied) };
}

/** Beyond this many added and removed texts a ranking is made afresh. */
const MOST_CHANGED_TEXTS = 16;

/**
 * The last ranking changed to the new distinct texts by taking out the ones gone and putting the new
 * ones in their place, which needs a few comparisons instead of a whole sort; null when too many changed.
 */
function changedRanking(last: Ranking, distinct: ReadonlySet<string>, compare: (a: string, b: string) => number): Ranking | null {
  const removed = last.sorted.filter((text) => !distinct.has(text));
  const added: string[] = [];
  for (const text of distinct) if (!last.ranks.has(text)) added.push(text);
  if (removed.length === 0 && added.length === 0) return last;
  if (removed.length + added.length > MOST_CHANGED_TEXTS) return null;
  const sorted = last.sorted.slice();
  const tied = last.tied.slice();
  for (const text of removed) {
    const at = sorted.indexOf(text);
    sorted.splice(at, 1);
    tied.splice(at, 1);
    if (at < sorted.length) tied[at] = at > 0 && compare(sorted[at - 1], sorted[at]) === 0;
  }
  for (const text of added) {
    // After every text that sorts before it or equal to it, so the text after it still starts a new rank.
    let low = 0;
    let high = sorted.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (compare(sorted[middle], text) <= 0) low = middle + 1;
      else high = middle;
    }
    sorted.splice(low, 0, text);
    tied.splice(low, 0, low > 0 && compare(sorted[low - 1], text) === 0);
  }
  return { sorted, tied, ranks: ranksOf(sorted, tied) };
}

/**
 * `rankTexts` with a memory of its last answer: the same distinct texts give the same ranks again, and
 * a few changed texts are placed into the last order. Edits change one text at a time, so a new build
 * of the same people rarely needs to sort them again.
 */
export function createTextRanker(compare: (a: string, b: string) => number): (texts: readonly string[]) => ReadonlyMap<string, number> {
  let last: Ranking | null = null;
  return (texts) => {
    const distinct = new Set(texts);
    last = (last && changedRanking(last, distinct, compare)) ?? fullRanking(distinct, compare);
    return last.ranks;
  };
}
