// What fills the window: opening card, damaged-file screen, error card, setup wizard, print preview or main layout.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { DamagedFileScreen } from "../backup/DamagedFileScreen";
import { dataFolderText } from "../constants";
import { PrintPreview } from "../print/PrintPreview";
import { PrintSheet } from "../print/PrintSheet";
import { useSavePdf } from "../print/useSavePdf";
import { EDIT_REFUSED_TEXT, routeHash, useSchedule, type Operation } from "../state";
import { afterNextPaint } from "../state/afterPaint";
import { SetupWizard } from "../wizard/SetupWizard";
import { DayEditor } from "./day/DayEditor";
import { useHoldPageHeight } from "./day/holdPageHeight";
import { EventsView } from "./events/EventsView";
import { GapsView } from "./GapsView";
import { MonthView } from "./MonthView";
import { PeopleView } from "./people/PeopleView";
import { Rail } from "./Rail";
import { ReviewView } from "./ReviewView";
import { SettingsView } from "./settings/SettingsView";
import { ShiftsView } from "./shifts/ShiftsView";
import { TimeOffView } from "./timeoff/TimeOffView";

export const SAVE_FAILED_TEXT = "Could not save that change.";

const OPERATION_TEXT: Record<Operation, string> = {
  restore: "Restoring the backup…",
  backup: "Backing up…",
};
export const SETTLING_TEXT = "Saving changes…";
/** While the newest data is on screen but not in the file (its last save failed). */
export const UNSAVED_TEXT = "Your latest changes are not saved yet. Dovanta keeps trying to save them.";
/** The same after a reload was held back so as not to drop them. */
export const RELOAD_HELD_TEXT = "The page was not reloaded, because your latest changes are not saved yet. Dovanta keeps trying to save them.";

/** What the page is busy with where no edit can be made: a restore or copy running, or saving before the window closes. */
function BusyNotice({ operation, settling }: { operation: Operation | null; settling: boolean }) {
  const text = operation ? OPERATION_TEXT[operation] : settling ? SETTLING_TEXT : null;
  return (
    <p className="busy-notice no-print" role="status" hidden={text === null}>
      {text}
    </p>
  );
}

/** Says, wherever the planner is and whatever is open, that the newest data is not in the file yet. */
function UnsavedNotice({ unsaved, reloadHeld }: { unsaved: boolean; reloadHeld: boolean }) {
  return (
    <p className="unsaved-notice no-print" role="status" hidden={!unsaved}>
      {unsaved ? (reloadHeld ? RELOAD_HELD_TEXT : UNSAVED_TEXT) : null}
    </p>
  );
}

function CenterCard({ title, help }: { title: string; help: string }) {
  return (
    <div className="center-page">
      <div className="card">
        <h1>{title}</h1>
        <p className="help">{help}</p>
      </div>
    </div>
  );
}

export function AppShell() {
  const state = useSchedule();
  // Once the window has begun to close (or to reload the page), nothing on the screen takes a
  // click, a key or the focus: the close ends once the saves already asked for have settled.
  return (
    <>
      <div className="screen-hold" inert={state.leaving}>
        <Screen />
      </div>
      <BusyNotice operation={state.operation} settling={state.settling} />
      <UnsavedNotice unsaved={state.saveFailed} reloadHeld={state.reloadHeld} />
    </>
  );
}

function Screen() {
  const state = useSchedule();
  const { ready, error, corrupt, view, setView, month, data, shown, today, dataDir } = state;
  // While a restore or an off-PC copy runs, nothing on the screen takes input.
  const busy = state.operation !== null;
  const [editDate, setEditDate] = useState<string | null>(null);
  // The control that opened the day editor (a day of the month, "Open day"), which gets the keyboard
  // back when the editor closes.
  const opener = useRef<{ element: Element | null; date: string } | null>(null);
  const openDay = useCallback((date: string) => {
    opener.current = { element: document.activeElement, date };
    setEditDate(date);
  }, []);
  const closeDay = useCallback(() => setEditDate(null), []);
  const frame = useRef<HTMLDivElement>(null);
  useHoldPageHeight(frame, editDate !== null);
  const pdf = useSavePdf(shown?.month ?? month, data.settings.paper, dataDir);
  // The hidden print copy is first drawn once the first screen has been painted, so it does not hold up the start.
  const [printCopy, setPrintCopy] = useState(false);

  useEffect(() => {
    if (!ready || printCopy) return;
    let alive = true;
    void afterNextPaint().then(() => {
      if (alive) setPrintCopy(true);
    });
    return () => {
      alive = false;
    };
  }, [ready, printCopy]);

  useEffect(() => {
    if (!ready) return;
    const hash = routeHash(view, month);
    if (window.location.hash !== hash) window.history.replaceState(window.history.state, "", hash);
  }, [ready, view, month]);

  useEffect(() => {
    if (editDate !== null || opener.current === null) return;
    const { element, date } = opener.current;
    opener.current = null;
    // A pointer press does not focus a button in every engine: then the day's cell of the month is meant.
    const back = element instanceof HTMLElement && element !== document.body && element.isConnected ? element : dayCell(date);
    back?.focus();
  }, [editDate]);

  // Another screen opens at its top rather than at the scroll position of the one before, and before it
  // is painted. The setup wizard's Finish leaves its tall preview for the month view, which on a first
  // start is already the view. The day editor opens over the view and leaves its place as it is.
  const wizardShown = !data.settings.wizardDone || view === "wizard";
  useLayoutEffect(() => {
    document.documentElement.scrollTop = 0;
  }, [view, wizardShown]);

  if (!ready) {
    return <CenterCard title="Opening the schedule…" help={`Looking in ${dataFolderText}.`} />;
  }
  if (corrupt) {
    return (
      <div inert={busy}>
        <DamagedFileScreen
          error={error}
          closeBackup={state.closeBackup}
          restoreNamed={state.restoreNamed}
          restore={state.restore}
        />
      </div>
    );
  }
  if (error !== null) return <CenterCard title="Could not open the schedule" help={error} />;
  if (state.offerCloseBackup && state.closeBackup) {
    return (
      <DamagedFileScreen
        newFile={{ startNew: state.declineCloseBackup }}
        error={null}
        closeBackup={state.closeBackup}
        restoreNamed={state.restoreNamed}
        restore={state.restore}
      />
    );
  }
  if (wizardShown) {
    return <SetupWizard reopen={data.settings.wizardDone} />;
  }
  if (view === "print" && shown) return <PrintPreview pdf={pdf} />;

  return (
    <>
      <style>{`@page { size: ${data.settings.paper} portrait; margin: 0.2in; }`}</style>
      {/* Behind the open day editor, and while a restore or an off-PC copy runs, nothing takes a
          click, a key or the focus. */}
      {/* Only a running operation dims the frame: dimming it behind the day editor would make every
          redraw of the month behind it blend the whole frame again, which slows typing there. */}
      <div className={busy ? "app busy" : "app"} ref={frame} inert={busy || editDate !== null}>
        <Rail view={view} shown={shown} onSelect={setView} />
        <main className="main">
          {state.saveFailed && <p className="error-text save-failed">{SAVE_FAILED_TEXT}</p>}
          {state.editRefused && <p className="error-text save-failed">{EDIT_REFUSED_TEXT}</p>}
          <MainView view={view} onEditDay={openDay} />
          {state.saveFailed && <div className="unsaved-room" aria-hidden="true" />}
        </main>
      </div>
      {editDate !== null && <DayEditor date={editDate} onClose={closeDay} />}
      {shown && printCopy && (
        <div className="print-only" aria-hidden="true">
          <PrintSheet data={data} built={shown} today={today} />
        </div>
      )}
    </>
  );
}

/** The month view's cell of a date, if it is on screen. */
function dayCell(date: string): HTMLElement | null {
  return document.querySelector<HTMLElement>(`.month-cell[data-date="${date}"]`);
}

/** The one view of the main area; views not listed leave it empty. */
function MainView({ view, onEditDay }: { view: string; onEditDay(date: string): void }) {
  switch (view) {
    case "month":
      return <MonthView onEditDay={onEditDay} />;
    case "gaps":
      return <GapsView />;
    case "review":
      return <ReviewView onEditDay={onEditDay} />;
    case "people":
      return <PeopleView />;
    case "shifts":
      return <ShiftsView />;
    case "timeoff":
      return <TimeOffView />;
    case "events":
      return <EventsView />;
    case "settings":
      return <SettingsView />;
    default:
      return null;
  }
}
