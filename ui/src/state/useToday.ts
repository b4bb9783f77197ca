// Today's local date for the screens, kept current while the page stays open.
import { useEffect, useState } from "react";
import { todayString } from "./dates";

/** How often the page looks at the clock for a new local date. */
export const TODAY_CHECK_MS = 60_000;

/**
 * Today's local date as "YYYY-MM-DD", changing when the date changes while the page stays open
 * (past midnight, or after the machine slept): the clock is read once a minute and a render
 * follows only when the date is new.
 */
export function useToday(): string {
  const [today, setToday] = useState(todayString);
  useEffect(() => {
    const timer = setInterval(() => setToday(todayString()), TODAY_CHECK_MS);
    return () => clearInterval(timer);
  }, []);
  return today;
}
