// Local calendar dates of the page.

function pad2(n: number): string {
  return String(n).padStart(2, "0");
}

/** The local date as "YYYY-MM-DD". */
export function todayString(date: Date = new Date()): string {
  return `${String(date.getFullYear()).padStart(4, "0")}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`;
}

/** The local month as "YYYY-MM". */
export function currentMonth(date: Date = new Date()): string {
  return todayString(date).slice(0, 7);
}

/** The local date and time as "YYYY-MM-DD_HHMMSS", the form of backup file names. */
export function backupTimestamp(date: Date = new Date()): string {
  return `${todayString(date)}_${pad2(date.getHours())}${pad2(date.getMinutes())}${pad2(date.getSeconds())}`;
}
