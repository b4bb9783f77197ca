// The Month screen's panel of open slots, each with a person to place into it.
import { memo, useCallback, useMemo, useState, type MouseEvent, type ReactNode } from "react";
import { useRemoveFocus } from "../fields/useRemoveFocus";
import { shortWeekdayNames, weekdayOf } from "../engine";
import type { Gap, Person } from "../engine/types";
import { useSchedule } from "../state";
import { personLabel } from "../edits/records";
import { rosterOrder } from "../edits/personRules";

function slotKey(gap: Gap): string {
  return `${gap.date}|${gap.shiftId}`;
}

/** "Tue 03/10: B2": short weekday, month/day and the shift code. */
export function gapTitle(gap: Gap): string {
  return `${shortWeekdayNames[weekdayOf(gap.date)]} ${gap.date.slice(5).replace("-", "/")}: ${gap.shiftCode}`;
}

interface GapRowProps {
  slot: string;
  title: string;
  date: string;
  shiftId: number;
  personId: string;
  /** The people to choose from, or null while the picker is neither in use nor holding a choice. */
  options: ReactNode;
  onActivate(slot: string): void;
  onChoose(slot: string, personId: string): void;
  onPlace(event: MouseEvent<HTMLButtonElement>, date: string, shiftId: number, personId: number): void;
}

// One open slot; drawn again only when its own picker or slot changes, not on every edit of the month.
const GapRow = memo(function GapRow({ slot, title, date, shiftId, personId, options, onActivate, onChoose, onPlace }: GapRowProps) {
  return (
    <div className="gap-row">
      <strong>{title}</strong>
      <select
        aria-label="Fill with"
        value={personId}
        onFocus={() => onActivate(slot)}
        onPointerDown={() => onActivate(slot)}
        onChange={(event) => onChoose(slot, event.target.value)}
      >
        <option value="">Choose a person</option>
        {options}
      </select>
      <button
        type="button"
        className="primary"
        disabled={personId === ""}
        onClick={(event) => onPlace(event, date, shiftId, Number(personId))}
      >
        Place
      </button>
    </div>
  );
});

// Every open slot of the shown month with a person picker and a Place button.
export function OpenSlotsPanel({ onPlace }: { onPlace: (date: string, shiftId: number, personId: number) => void }) {
  const { data, shown } = useSchedule();
  const [chosen, setChosen] = useState<Record<string, string>>({});
  // Person options are drawn only for the picker in use and for pickers with a choice: a large team
  // times many open slots would otherwise put tens of thousands of options on the page.
  const [active, setActive] = useState<string | null>(null);
  const showPeopleBy = data.settings.showPeopleBy;
  // The pickers' people, sorted and drawn again only when the people or how they are shown change,
  // not on every edit of the month.
  const options = useMemo(() => {
    // Each group in label order: the active people in roster order, then split.
    const ordered = rosterOrder(data.people, showPeopleBy).filter((person) => person.active);
    const groups: [string, Person[]][] = [
      ["Part-time", ordered.filter((person) => person.employment === "part")],
      ["Full-time", ordered.filter((person) => person.employment === "full")],
    ];
    return groups.map(([label, people]) => (
      <optgroup key={label} label={label}>
        {people.map((person) => (
          <option key={person.id} value={String(person.id)}>
            {personLabel(person, showPeopleBy)}
          </option>
        ))}
      </optgroup>
    ));
  }, [data.people, showPeopleBy]);
  const choose = useCallback((slot: string, personId: string) => setChosen((before) => ({ ...before, [slot]: personId })), []);
  // A filled slot leaves the list: the keyboard goes to the picker of the slot that took its place,
  // else of the one before it.
  const { onRemove } = useRemoveFocus({ controls: ":scope > .gap-row > select" });
  const placeFrom = useCallback(
    (event: MouseEvent<HTMLButtonElement>, date: string, shiftId: number, personId: number) => {
      const row = event.currentTarget.parentElement!;
      const index = [...row.parentElement!.querySelectorAll(":scope > .gap-row")].indexOf(row);
      onRemove(index, () => onPlace(date, shiftId, personId))(event);
    },
    [onRemove, onPlace],
  );
  if (!shown) return null;

  return (
    <aside className="panel">
      <h2>Open slots</h2>
      {shown.gaps.length === 0 ? (
        <p className="help">
          No open slots this month. A slot prints as open only after someone was scheduled there and then came out.
        </p>
      ) : (
        shown.gaps.map((gap) => {
          const key = slotKey(gap);
          const personId = chosen[key] ?? "";
          return (
            <GapRow
              key={key}
              slot={key}
              title={gapTitle(gap)}
              date={gap.date}
              shiftId={gap.shiftId}
              personId={personId}
              options={key === active || personId !== "" ? options : null}
              onActivate={setActive}
              onChoose={choose}
              onPlace={placeFrom}
            />
          );
        })
      )}
    </aside>
  );
}
