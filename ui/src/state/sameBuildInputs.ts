// Whether a month built from one dataset would be built the same from another: the month builder
// reads every record list and, of the settings, only the open-slot label and how people are shown.
import { RECORD_LISTS } from "../engine";
import type { Dataset } from "../engine/types";

/** Deep equality of plain JSON data (numbers, texts, flags, null, lists, objects). */
export function sameValue(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (a === null || b === null || typeof a !== "object" || typeof b !== "object") return false;
  if (Array.isArray(a)) {
    if (!Array.isArray(b) || a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (!sameValue(a[i], b[i])) return false;
    return true;
  }
  if (Array.isArray(b)) return false;
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  let count = 0;
  for (const key in left) {
    if (!Object.prototype.hasOwnProperty.call(left, key)) continue;
    if (!Object.prototype.hasOwnProperty.call(right, key) || !sameValue(left[key], right[key])) return false;
    count++;
  }
  for (const key in right) if (Object.prototype.hasOwnProperty.call(right, key)) count--;
  return count === 0;
}

/** True when `buildMonth` gives the same month for both datasets. */
export function sameBuildInputs(a: Dataset, b: Dataset): boolean {
  if (a === b) return true;
  if (a.settings?.openLabel !== b.settings?.openLabel || a.settings?.showPeopleBy !== b.settings?.showPeopleBy) return false;
  return RECORD_LISTS.every((key) => sameValue(a[key], b[key]));
}
