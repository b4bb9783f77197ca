// The small calendars of other months that the print sheet puts into blank cells of its grid.
import { daysInMonth, formatDate, monthNames, weekdayOf } from "../engine";

const HEADS = ["S", "M", "T", "W", "T", "F", "S"];

/** Weeks of a month as rows of seven: day numbers, null for the empty cells around the month. */
export function miniWeeks(year: number, month: number): (number | null)[][] {
  const lead = weekdayOf(formatDate(year, month, 1));
  const cells: (number | null)[] = Array.from({ length: lead }, () => null);
  for (let day = 1; day <= daysInMonth(year, month); day++) cells.push(day);
  while (cells.length % 7 !== 0) cells.push(null);
  const weeks: (number | null)[][] = [];
  for (let i = 0; i < cells.length; i += 7) weeks.push(cells.slice(i, i + 7));
  return weeks;
}

// A small calendar of one month, printed in blank cells of the sheet.
export function MiniCalendar({ year, month }: { year: number; month: number }) {
  return (
    <div className="mini">
      <div className="mini-name">{monthNames[month - 1]}</div>
      <table>
        <thead>
          <tr>
            {HEADS.map((head, i) => (
              <th key={i}>{head}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          {miniWeeks(year, month).map((week, w) => (
            <tr key={w}>
              {week.map((day, i) => (
                <td key={i}>{day ?? ""}</td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
