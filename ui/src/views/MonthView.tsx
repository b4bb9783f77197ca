// The Month screen: the shown month's calendar, its status, building, printing and the open slots.
import { memo, useCallback, useState } from "react";
import { shortWeekdayNames, weekdayOf } from "../engine";
import type { DayLine } from "../engine/types";
import { ReminderBanner } from "../backup/ReminderBanner";
import { SavePdfButton } from "../print/SavePdfButton";
import { SavedPdfNotice } from "../print/SavedPdfNotice";
import { useSavePdf } from "../print/useSavePdf";
import { useSchedule, useWrite } from "../state";
import { monthTitle, shiftMonth } from "./helpers";
import { monthCells, openSlotsText, otherFlagsText, savedText } from "./monthStatus";
import { OpenSlotsPanel } from "./OpenSlotsPanel";
import { placeFill } from "../edits/placeFill";
import { useKeepFocus } from "../fields";
import "./month.css";

const BUILT_MESSAGE = "Month built and saved. Later edits to rotations will not change it unless you rebuild.";
const REBUILT_MESSAGE = "Month rebuilt and saved.";
const BUILD_FAILED = "Could not build the month.";

function lineClass(line: DayLine): string {
  const classes = ["line", line.align];
  if (line.bold) classes.push("bold");
  if (line.kind === "shift") {
    if (line.status === "open") classes.push("open");
    if (line.status === "conflict") classes.push("conflict");
    if (line.source === "override" || line.source === "fill") classes.push("edited");
  }
  return classes.join(" ");
}

interface MonthDayProps {
  date: string;
  day: number;
  today: boolean;
  lines: DayLine[] | undefined;
  onEditDay: (date: string) => void;
}

function sameLines(a: DayLine[] | undefined, b: DayLine[] | undefined): boolean {
  if (a === b) return true;
  if (!a || !b || a.length !== b.length) return false;
  return a.every((line, i) => line.text === b[i].text && lineClass(line) === lineClass(b[i]));
}

// One day of the grid; drawn again only when what it shows changes, since every edit builds the whole month anew.
const MonthDay = memo(
  function MonthDay({ date, day, today, lines, onEditDay }: MonthDayProps) {
    return (
      <button type="button" className={`month-cell${today ? " today" : ""}`} data-date={date} onClick={() => onEditDay(date)}>
        <span className="num">{day}</span>
        {lines?.map((line, j) => (
          <span key={j} className={lineClass(line)}>
            {line.text}
          </span>
        ))}
      </button>
    );
  },
  (a, b) => a.date === b.date && a.day === b.day && a.today === b.today && a.onEditDay === b.onEditDay && sameLines(a.lines, b.lines),
);

// The main screen: one month as a calendar of built lines, with building, printing and the open slots.
export function MonthView({ onEditDay }: { onEditDay: (date: string) => void }) {
  const { data, month, shown, months, dirty, today, dataDir, setMonth, setView, buildMonthNow } = useSchedule();
  const write = useWrite();
  const [busy, setBusy] = useState(false);
  const [status, setStatus] = useState<string | null>(null);
  const keep = useKeepFocus();
  const pdf = useSavePdf(month, data.settings.paper, dataDir);
  // The same function while the saved months stay the same, so the open-slots rows are not drawn again for it.
  const place = useCallback(
    (date: string, shiftId: number, personId: number) => {
      const rebuildMonth = months[month] !== undefined ? month : undefined;
      // A refused save stays on screen unreported; the day editor is the screen that reports failed saves.
      write((draft) => placeFill(draft, date, shiftId, personId), { rebuildMonth });
    },
    [months, month, write],
  );

  if (!shown) return null;
  const saved = months[month];

  async function build() {
    const wasSaved = months[month] !== undefined;
    if (wasSaved) {
      // The question promises no backup: none is taken before a rebuild.
      const question = `Rebuild ${monthTitle(month)} from the current people, rotations, time off, and overrides? The saved month stays as it is until you do this.`;
      if (!(await Promise.resolve(window.confirm(question)))) return;
    }
    setBusy(true);
    setStatus(null);
    try {
      await buildMonthNow();
      setStatus(wasSaved ? REBUILT_MESSAGE : BUILT_MESSAGE);
    } catch (failure) {
      setStatus(failure instanceof Error ? failure.message : BUILD_FAILED);
    } finally {
      setBusy(false);
    }
  }

  const days = new Map(shown.days.map((day) => [day.date, day]));
  const cells = monthCells(shown, weekdayOf(`${shown.month}-01`));

  return (
    <>
      <header className="topbar">
        <h1>{monthTitle(month)}</h1>
        <div className="cluster">
          <button type="button" className="ghost" onClick={() => setMonth(shiftMonth(month, -1))}>
            Previous
          </button>
          <button type="button" className="ghost" onClick={() => setMonth(today.slice(0, 7))}>
            This month
          </button>
          <button type="button" className="ghost" onClick={() => setMonth(shiftMonth(month, 1))}>
            Next
          </button>
          <button type="button" className="accent" disabled={busy} onClick={(event) => void keep(event, build)}>
            {saved ? "Rebuild month" : "Build month"}
          </button>
          <button type="button" className="primary" onClick={() => setView("print")}>
            Print
          </button>
          <SavePdfButton pdf={pdf} />
        </div>
      </header>
      <SavedPdfNotice saved={pdf.saved} error={pdf.error} onOpen={(folder) => void pdf.openSaved(folder)} />
      <ReminderBanner />
      <div className="status-row">
        <span>{savedText(saved?.builtAt)}</span>
        <span>{openSlotsText(shown)}</span>
        <span>{otherFlagsText(shown)}</span>
        {dirty && <span className="warn">Rules have changed since this save. Rebuild to apply them.</span>}
        {status !== null && <span>{status}</span>}
      </div>
      <div className="page month-page">
        {data.people.length === 0 ? (
          <div className="card">
            <h2>No people yet</h2>
            <p className="help">Add people and a rotation, then build the month.</p>
            <div className="cluster">
              <button type="button" className="primary" onClick={() => setView("people")}>
                Add people
              </button>
              <button type="button" className="ghost" onClick={() => setView("settings")}>
                Settings
              </button>
            </div>
          </div>
        ) : (
          <div className="month-layout">
            <div>
              <div className="dow-row">
                {shortWeekdayNames.map((name) => (
                  <div key={name}>{name}</div>
                ))}
              </div>
              <div className="month-grid">
                {cells.map((cell, i) =>
                  cell === null ? (
                    <div key={i} className="month-empty" />
                  ) : (
                    <MonthDay
                      key={i}
                      date={cell.date}
                      day={cell.day}
                      today={cell.date === today}
                      lines={days.get(cell.date)?.lines}
                      onEditDay={onEditDay}
                    />
                  ),
                )}
              </div>
            </div>
            <OpenSlotsPanel onPlace={place} />
          </div>
        )}
        <p className="help">
          {`Click a day to edit it. Open slots print as “${data.settings.openLabel}”. Lines with a brass bar were filled or overridden by hand.`}
        </p>
      </div>
    </>
  );
}
