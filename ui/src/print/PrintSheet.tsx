// The printed sheet of one month, as the preview shows it and the printer or PDF output receives it.
import { memo, useMemo, type ReactNode } from "react";
import { addMonths, formatDate, parseDate, weekdayNames } from "../engine";
import type { BuiltDay, BuiltMonth, Dataset } from "../engine/types";
import { fillFooter, fillTitle } from "./fill";
import { isDense, miniCalendarLayout, miniSpan, type MiniSpan } from "./grid";
import { MiniCalendar } from "./MiniCalendar";
import "./print.css";

function placement(cell: number) {
  return { gridColumn: String((cell % 7) + 1), gridRow: String(Math.floor(cell / 7) + 1) };
}

// Drawn again only for a day that changed: the state keeps an unchanged day's object from build to build.
const DayCell = memo(function DayCell({ cell, date, dayNumber, day }: { cell: number; date: string; dayNumber: number; day?: BuiltDay }) {
  return (
    <div className="print-cell" data-date={date} style={placement(cell)}>
      <div className="print-num">{dayNumber}</div>
      {day?.lines.map((line, i) => (
        <div key={i} className={`day-line ${line.align}${line.bold ? " bold" : ""}`}>
          {line.text}
        </div>
      ))}
    </div>
  );
});

function MiniCell({ span, year, month }: { span: MiniSpan; year: number; month: number }) {
  const first = span.cells[0];
  const shift = span.which === "previous" ? -1 : 1;
  const other = addMonths(year, month, shift);
  return (
    <div
      className="print-cell mini-host"
      data-mini={span.which}
      data-span={span.span}
      style={{ gridColumn: `${(first % 7) + 1} / span ${span.span}`, gridRow: String(Math.floor(first / 7) + 1) }}
    >
      <MiniCalendar year={other.year} month={other.month} />
    </div>
  );
}

const WEEKDAY_BAND = (
  <div className="print-dow">
    {weekdayNames.map((name) => (
      <div key={name}>{name}</div>
    ))}
  </div>
);

/** The sheet's grid of days (with the mini calendars in empty cells when shown), and whether its lines run dense. */
function sheetDays(built: BuiltMonth, showMiniCalendars: boolean) {
  const { y: year, m: month } = parseDate(`${built.month}-01`);
  const grid = miniCalendarLayout(year, month, showMiniCalendars);
  const days = new Map(built.days.map((day) => [day.date, day]));
  const dayCount = grid.rows * 7 - grid.lead - grid.trail;

  const spans = [miniSpan(grid.previousCells, "previous"), miniSpan(grid.nextCells, "next")].filter(
    (span): span is MiniSpan => span !== null,
  );
  const spanAt = new Map(spans.map((span) => [span.cells[0], span]));
  const covered = new Set(spans.flatMap((span) => span.cells.slice(1)));

  const maxLines = built.days.reduce((most, day) => Math.max(most, day.lines.length), 0);
  const dense = isDense(grid.rows, maxLines);

  const cells: ReactNode[] = [];
  for (let cell = 0; cell < grid.rows * 7; cell++) {
    if (covered.has(cell)) continue;
    const span = spanAt.get(cell);
    const dayNumber = cell - grid.lead + 1;
    if (span) {
      cells.push(<MiniCell key={cell} span={span} year={year} month={month} />);
    } else if (dayNumber >= 1 && dayNumber <= dayCount) {
      const date = formatDate(year, month, dayNumber);
      cells.push(<DayCell key={cell} cell={cell} date={date} dayNumber={dayNumber} day={days.get(date)} />);
    } else {
      cells.push(<div key={cell} className="print-cell" style={placement(cell)} />);
    }
  }
  const daysGrid = (
    <div className="print-days" style={{ gridTemplateRows: `repeat(${grid.rows}, minmax(0, 1fr))` }}>
      {cells}
    </div>
  );
  return { daysGrid, dense };
}

// The one-page printed form of a month: title, subtitle, weekday band, day grid and footer.
export function PrintSheet({ data, built, today }: { data: Dataset; built: BuiltMonth; today: string }) {
  const settings = data.settings;
  // The grid of days is made again only for another build or mini-calendar setting: a printed text
  // typed in the settings draws the title, subtitle or footer again, and nothing else.
  const { daysGrid, dense } = useMemo(() => sheetDays(built, settings.showMiniCalendars), [built, settings.showMiniCalendars]);
  const { y: year, m: month } = parseDate(`${built.month}-01`);
  const title = fillTitle(settings.titleFormat, year, month);
  const footer = settings.footerEnabled ? fillFooter(settings.footerFormat, today) : "";

  return (
    <article className={`print-sheet ${settings.paper}${dense ? " dense" : ""}`} aria-label={`${title} print layout`}>
      <h1 className="print-title">{title}</h1>
      <p className="print-sub">{settings.subtitle}</p>
      {WEEKDAY_BAND}
      {daysGrid}
      {footer !== "" && <p className="print-foot">{footer}</p>}
    </article>
  );
}
