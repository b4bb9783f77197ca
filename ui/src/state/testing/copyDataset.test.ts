import { describe, expect, it } from "vitest";
import { emptyDataset } from "../../engine";
import { copyDataset } from "./copyDataset";

describe("copyDataset", () => {
  it("gives an equal dataset that shares no list or object with the original", () => {
    const data = emptyDataset();
    data.events.push({
      id: 1,
      title: "Stock take",
      bold: true,
      startDate: "2026-03-02",
      endDate: null,
      recurrence: "monthly_nth_weekday",
      interval: null,
      ruleDetail: { nth: [1, -1], weekday: 1, extra: [{ deep: [null, "x"] }] },
    });
    const copy = copyDataset(data);
    expect(copy).toEqual(data);
    expect(JSON.stringify(copy)).toBe(JSON.stringify(data));

    const shared: string[] = [];
    const walk = (a: unknown, b: unknown, path: string) => {
      if (a === null || typeof a !== "object") return;
      if (a === b) shared.push(path);
      for (const key of Object.keys(a)) walk((a as Record<string, unknown>)[key], (b as Record<string, unknown>)[key], `${path}.${key}`);
    };
    walk(data, copy, "data");
    expect(shared).toEqual([]);
  });
});
