import { describe, expect, it } from "vitest";
import { emptyDataset } from "../engine";
import { offpcReminderDue } from "./offpcReminder";

function withLastCopy(lastOffpcBackupAt: string | null | undefined, offpcReminderDays = 14) {
  const d = emptyDataset();
  (d.settings as { lastOffpcBackupAt?: string | null }).lastOffpcBackupAt = lastOffpcBackupAt;
  d.settings.offpcReminderDays = offpcReminderDays;
  return d;
}

describe("offpcReminderDue", () => {
  it.each([
    // never copied
    [null, 14, "2026-02-01", true],
    [undefined, 14, "2026-02-01", true],
    ["", 14, "2026-02-01", true],
    // 14 days: still quiet on the 14th day after the copy, due on the 15th
    ["2026-02-01", 14, "2026-02-15", false],
    ["2026-02-01", 14, "2026-02-16", true],
    // the host's RFC 3339 form and the browser preview's ISO 8601 UTC form both start with the date
    ["2026-02-01T23:59:59.250+01:00", 14, "2026-02-15", false],
    ["2026-02-01T23:59:59.250+01:00", 14, "2026-02-16", true],
    ["2026-02-01T08:00:00.000Z", 14, "2026-02-16", true],
    // across a month end and a leap day
    ["2024-02-20", 14, "2024-03-05", false],
    ["2024-02-20", 14, "2024-03-06", true],
    ["2025-12-25", 7, "2026-01-02", true],
    // a copy dated after today (a clock set back) is not overdue
    ["2026-03-01", 14, "2026-02-01", false],
    // other reminder periods
    ["2026-02-01", 1, "2026-02-02", false],
    ["2026-02-01", 1, "2026-02-03", true],
    ["2026-02-01", 0, "2026-02-02", true],
    ["2026-02-01", 0, "2026-02-01", false],
    // texts that do not begin with a date of numbers never make it due
    ["never", 14, "2030-01-01", false],
    ["2026-02", 14, "2030-01-01", false],
    ["yesterday at noon", 14, "2030-01-01", false],
  ])("last copy %j, every %i days, on %s: %s", (last, days, today, due) => {
    expect(offpcReminderDue(withLastCopy(last, days), today)).toBe(due);
  });
});
