import { describe, expect, it } from "vitest";
import { backupTimestamp, currentMonth, todayString } from "./dates";

describe("local date texts", () => {
  it.each([
    [new Date(2026, 0, 5, 7, 8, 9), "2026-01-05", "2026-01", "2026-01-05_070809"],
    [new Date(2025, 11, 31, 23, 59, 59), "2025-12-31", "2025-12", "2025-12-31_235959"],
    [new Date(987, 9, 10, 0, 0, 0), "0987-10-10", "0987-10", "0987-10-10_000000"],
  ])("%s", (date, today, month, stamp) => {
    expect(todayString(date)).toBe(today);
    expect(currentMonth(date)).toBe(month);
    expect(backupTimestamp(date)).toBe(stamp);
  });
});
