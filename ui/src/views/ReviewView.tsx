// The Review screen: the flags of the shown month by kind.
import type { FlagKind } from "../engine/types";
import { useSchedule } from "../state";
import { monthTitle } from "./helpers";
import "./review.css";

/** The review's heading per flag kind, in display order. */
export const FLAG_HEADINGS: readonly { kind: FlagKind; heading: string }[] = [
  { kind: "open_slot", heading: "Open slots" },
  { kind: "slot_conflict", heading: "Slot conflicts" },
  { kind: "double_booked", heading: "Double booked" },
  { kind: "displaced", heading: "Displaced by a weekday rule" },
  { kind: "override_ignored", heading: "Overrides ignored because of time off" },
  { kind: "fill_not_needed", heading: "Fills that are no longer needed" },
];

// Every flag of the shown month under a heading per kind, each with a way to its day.
export function ReviewView({ onEditDay }: { onEditDay: (date: string) => void }) {
  const { month, shown } = useSchedule();
  const flags = shown?.flags ?? [];
  return (
    <section className="page">
      <header className="topbar">
        <h1>Review · {monthTitle(month)}</h1>
      </header>
      {flags.length === 0 ? (
        <div className="card">
          <p className="help">Nothing flagged. Open slots, double bookings, and rule collisions land here.</p>
        </div>
      ) : (
        FLAG_HEADINGS.map(({ kind, heading }) => {
          const ofKind = flags.filter((flag) => flag.kind === kind);
          if (ofKind.length === 0) return null;
          return (
            <div className="card" key={kind} style={{ marginBottom: 12 }}>
              <h2>{heading}</h2>
              {ofKind.map((flag, i) => (
                <div className="flag-row" key={i}>
                  <div>
                    <strong>{flag.date}</strong>
                    <p className="help">{flag.message}</p>
                  </div>
                  <button type="button" className="ghost" onClick={() => onEditDay(flag.date)}>
                    Open day
                  </button>
                </div>
              ))}
            </div>
          );
        })
      )}
    </section>
  );
}
