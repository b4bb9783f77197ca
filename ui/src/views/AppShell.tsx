// What fills the window: opening card, damaged-file screen, error card, setup wizard, print preview or main layout.
import { useEffect, useState } from "react";
import { DamagedFileScreen } from "../backup/DamagedFileScreen";
import { constants } from "../constants";
import { PrintPreview } from "../print/PrintPreview";
import { PrintSheet } from "../print/PrintSheet";
import { useSavePdf } from "../print/useSavePdf";
import { routeHash, useSchedule } from "../state";
import { GapsView } from "./GapsView";
import { MonthView } from "./MonthView";
import { Rail } from "./Rail";
import { ReviewView } from "./ReviewView";

export const SAVE_FAILED_TEXT = "Could not save that change.";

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
  const { ready, error, corrupt, view, setView, month, data, shown, today, dataDir } = state;
  const [editDate, setEditDate] = useState<string | null>(null);
  const pdf = useSavePdf(shown?.month ?? month, data.settings.paper, dataDir);

  useEffect(() => {
    if (!ready) return;
    const hash = routeHash(view, month);
    if (window.location.hash !== hash) window.history.replaceState(window.history.state, "", hash);
  }, [ready, view, month]);

  if (!ready) {
    return <CenterCard title="Opening the schedule…" help={`Looking in Documents\\${constants.dataDirName}\\.`} />;
  }
  if (corrupt) {
    return (
      <DamagedFileScreen
        error={error}
        closeBackup={state.closeBackup}
        restoreNamed={state.restoreNamed}
        restore={state.restore}
      />
    );
  }
  if (error !== null) return <CenterCard title="Could not open the schedule" help={error} />;
  if (!data.settings.wizardDone || view === "wizard") {
    // The setup wizard is mounted here (reopened when wizardDone is already true).
    return <div className="wizard" />;
  }
  if (view === "print" && shown) return <PrintPreview pdf={pdf} />;

  return (
    <>
      <style>{`@page { size: ${data.settings.paper} portrait; margin: 0.2in; }`}</style>
      <div className="app">
        <Rail view={view} shown={shown} onSelect={setView} />
        <main className="main">
          {state.saveFailed && <p className="error-text save-failed">{SAVE_FAILED_TEXT}</p>}
          <MainView view={view} onEditDay={setEditDate} />
        </main>
      </div>
      {editDate !== null && <DayEditorMount date={editDate} onClose={() => setEditDate(null)} />}
      {shown && (
        <div className="print-only" aria-hidden="true">
          <PrintSheet data={data} built={shown} today={today} />
        </div>
      )}
    </>
  );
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
    default:
      return null;
  }
}

/** Where the day editor opens as a modal over the layout; the editor itself is not built yet. */
function DayEditorMount(_props: { date: string; onClose(): void }) {
  return null;
}
