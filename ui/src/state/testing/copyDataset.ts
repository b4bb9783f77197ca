// Deep copy of a dataset for tests that need an equal dataset sharing no list or object with the first.
import type { Dataset } from "../../engine/types";

function copyValue<T>(value: T): T {
  if (value === null || typeof value !== "object") return value;
  if (Array.isArray(value)) {
    const out = new Array(value.length);
    for (let i = 0; i < value.length; i++) out[i] = copyValue(value[i]);
    return out as T;
  }
  const out: Record<string, unknown> = {};
  for (const key in value) {
    if (Object.prototype.hasOwnProperty.call(value, key)) out[key] = copyValue((value as Record<string, unknown>)[key]);
  }
  return out as T;
}

/** A copy that shares no list or object with the given dataset. */
export function copyDataset(data: Dataset): Dataset {
  return copyValue(data);
}
