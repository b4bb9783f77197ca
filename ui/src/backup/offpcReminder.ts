// When the reminder to copy the schedule outside this PC is due.
import { daysBetween } from "../engine";
import type { Dataset } from "../engine/types";

/**
 * True when no copy outside this PC was ever made, or when more than `offpcReminderDays` days
 * have passed since the date that begins `lastOffpcBackupAt`. Both stored time forms (the host's
 * RFC 3339, the browser preview's ISO 8601) start with that date; a text that does not start with
 * a date of numbers gives no day count and so never makes the reminder due.
 */
export function offpcReminderDue(dataset: Dataset, today: string): boolean {
  const { lastOffpcBackupAt, offpcReminderDays } = dataset.settings;
  if (lastOffpcBackupAt === undefined || lastOffpcBackupAt === null || lastOffpcBackupAt === "") return true;
  return daysBetween(lastOffpcBackupAt.slice(0, 10), today) > offpcReminderDays;
}
