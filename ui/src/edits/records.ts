// Record ids and how people are named: shared by the dataset edits and the screens.
import type { Person } from "../engine/types";

/** The largest id of the list plus 1, counting from 0: 1 for an empty list. */
export function nextId(records: readonly { id: number }[]): number {
  let max = 0;
  for (const record of records) if (record.id > max) max = record.id;
  return max + 1;
}

/** The badge as shown: empty for the placeholder "~" + id of a person without an ID. */
export function badgeShown(badge: string): string {
  return badge.startsWith("~") ? "" : badge;
}

/** The badge to store for a typed ID: trimmed, or the placeholder "~" + id when empty. */
export function badgeStored(personId: number, typed: string): string {
  const trimmed = typed.trim();
  return trimmed === "" ? `~${personId}` : trimmed;
}

/** How the screens name a person: by name or by ID as the setting says, else the other one, else "—". */
export function personLabel(person: Person, showPeopleBy: string = "id"): string {
  const name = (person.name ?? "").trim();
  const badge = badgeShown(person.badge);
  if (showPeopleBy === "name") return name || badge || "—";
  return badge || name || "—";
}
