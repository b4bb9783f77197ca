// The default settings, the empty dataset and the rename of legacy rotation names.
import { rotationPresets } from "./recurrence";
import type { Dataset, Rotation, Settings } from "./types";
import defaults from "./defaultSettings.json";

/** The settings of a new file; the host starts from the same values and the shared fixtures from these. */
export const defaultSettings: Readonly<Settings> = Object.freeze<Settings>({ ...defaults });

/** A new dataset at every call: no list or object is shared with another dataset or with the defaults. */
/** The dataset's record lists, in the dataset's order: everything but the settings. */
export const RECORD_LISTS = [
  "people",
  "shifts",
  "rotations",
  "assignments",
  "weekdayRules",
  "timeOffTypes",
  "timeOff",
  "events",
  "eventExceptions",
  "overrides",
] as const satisfies readonly (keyof Dataset)[];

export function emptyDataset(): Dataset {
  return {
    people: [],
    shifts: [],
    rotations: [],
    assignments: [],
    weekdayRules: [],
    timeOffTypes: [
      { id: 1, code: "VAC", printLabel: "VAC" },
      { id: 2, code: "SICK", printLabel: "SICK" },
    ],
    timeOff: [],
    events: [],
    eventExceptions: [],
    overrides: [],
    settings: { ...defaultSettings },
  };
}

const LEGACY_PITMAN_NAME = "2-2-3 Pitman (3 on/4 off, 4 on/3 off)";
const LEGACY_FRAGMENTS = ["3 on/4 off", "4 on/3 off"];
const PITMAN_NAME = rotationPresets[0].name;

/** Exact, case-sensitive test for the old name of the 2-2-3 preset or its old notation. */
export function isLegacyPitmanName(name: string): boolean {
  if (typeof name !== "string") return false;
  return name === LEGACY_PITMAN_NAME || LEGACY_FRAGMENTS.some((fragment) => name.includes(fragment));
}

/** A new list in the same order; legacy-named rotations are copied with the current name, the rest kept as they are. */
export function migrateRotationNames(rotations: readonly Rotation[]): Rotation[] {
  return rotations.map((rotation) => (isLegacyPitmanName(rotation.name) ? { ...rotation, name: PITMAN_NAME } : rotation));
}
