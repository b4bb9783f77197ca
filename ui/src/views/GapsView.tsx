// The Gaps screen: the open slots of the shown month.
import { useSchedule } from "../state";
import { monthTitle } from "./helpers";

// A plain list of the shown month's open slots.
export function GapsView() {
  const { month, shown, setView } = useSchedule();
  const gaps = shown?.gaps ?? [];
  return (
    <section className="page">
      <header className="topbar">
        <h1>Open slots · {monthTitle(month)}</h1>
      </header>
      <div className="card">
        {gaps.length === 0 ? (
          <p className="help">No open slots in this month. Unfilled slots show up here and print with the open-slot label.</p>
        ) : (
          <ul>
            {gaps.map((gap) => (
              <li key={`${gap.date}|${gap.shiftId}`}>
                {gap.date}: {gap.shiftCode}
              </li>
            ))}
          </ul>
        )}
        <button type="button" className="primary" onClick={() => setView("month")}>
          Fill them on the month
        </button>
      </div>
    </section>
  );
}
