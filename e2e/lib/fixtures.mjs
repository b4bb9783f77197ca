// The shared datasets of testdata/ (small, medium, large), as the tests seed them.
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const repoRoot = resolve(fileURLToPath(new URL("../..", import.meta.url)));

/** A fresh parse of testdata/<name>.json, so a test may change its copy freely. */
export function fixture(name) {
  return JSON.parse(readFileSync(join(repoRoot, "testdata", `${name}.json`), "utf8"));
}

/** Long names, names with letters outside ASCII and double names with a hyphen. */
export const LONG_NAMES = ["Maximilian Alexander", "Zoë Łukasiewicz-Ñúñez", "Fatima Haddad", "Ángel Søren Þórsdóttir-Bäckström"];

/**
 * `data` shown by name, with a part-timer for each of `names` on leave (of the time-off type whose
 * code is `code`) from the first of last month to the last of next month, so that each name stands on
 * every day of the current month, also across a midnight.
 */
export function withNamesOnLeave(data, code, names = LONG_NAMES) {
  data.settings.showPeopleBy = "name";
  const today = new Date();
  const day = (monthOffset, d) => {
    const at = new Date(today.getFullYear(), today.getMonth() + monthOffset, d);
    return `${at.getFullYear()}-${String(at.getMonth() + 1).padStart(2, "0")}-${String(at.getDate()).padStart(2, "0")}`;
  };
  let personId = Math.max(0, ...data.people.map((p) => p.id));
  let timeOffId = Math.max(0, ...data.timeOff.map((t) => t.id));
  const typeId = data.timeOffTypes.find((type) => type.code === code).id;
  for (const name of names) {
    personId += 1;
    data.people.push({ id: personId, badge: `~${personId}`, name, employment: "part", active: true, notes: null });
    data.timeOff.push({ id: (timeOffId += 1), personId, typeId, startDate: day(-1, 1), endDate: day(2, 0), note: null });
  }
  return data;
}
