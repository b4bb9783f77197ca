// The sheet's title and footer texts, filled from their formats. Replacements go through functions
// so that no "$" pattern in a value is ever interpreted.
import { monthNames, parseDate } from "../engine";

export function fillTitle(format: string, year: number, month: number): string {
  const yearText = String(year);
  return format
    .replaceAll("{Month}", () => monthNames[month - 1] ?? "")
    .replaceAll("{YYYY}", () => yearText)
    .replaceAll("{YY}", () => yearText.slice(2))
    .replaceAll("{M}", () => String(month));
}

export function fillFooter(format: string, today: string): string {
  const { y, m, d } = parseDate(today);
  return format.replaceAll("{M/D/YYYY}", () => `${m}/${d}/${y}`).replaceAll("{YYYY-MM-DD}", () => today);
}
