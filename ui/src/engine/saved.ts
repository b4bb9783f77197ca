// Saved months: making one from a build, and the projection that tells whether it still prints what a live build prints.
import type { BuiltDay, BuiltMonth, SavedMonth } from "./types";

export interface MonthProjection {
  month: string;
  days: Record<string, string[]>;
}

/** The texts of a day's lines in order; bold lines are wrapped in "**". */
export function dayLineTexts(day: BuiltDay): string[] {
  const lines = Array.isArray(day?.lines) ? day.lines : [];
  return lines.map((line) => (line.bold === true ? `**${line.text}**` : line.text));
}

/** The month text and, per date in day order, the day's line texts. */
export function monthProjection(built: BuiltMonth): MonthProjection {
  const days: Record<string, string[]> = {};
  for (const day of Array.isArray(built?.days) ? built.days : []) days[day.date] = dayLineTexts(day);
  return { month: built?.month, days };
}

/** Whether the saved copy prints something other than the live build; false without either of them. */
export function isMonthChanged(saved: SavedMonth | undefined | null, live: BuiltMonth | null): boolean {
  if (!saved || !live) return false;
  if (saved.built === live) return false;
  return JSON.stringify(monthProjection(saved.built)) !== JSON.stringify(monthProjection(live));
}

export function makeSavedMonth(month: string, built: BuiltMonth, now: Date): SavedMonth {
  return { month, builtAt: now.toISOString(), frozen: true, built };
}
