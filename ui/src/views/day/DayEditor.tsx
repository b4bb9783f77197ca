// The day editor: a modal over the layout for one date, where every choice is one queued update.
import { useCallback, useEffect, useId, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { BuiltDay, Dataset } from "../../engine/types";
import { useSchedule } from "../../state";
import { personLabel } from "../../edits/records";
import { addOneTimeEvent, addTimeOff, chooseForShift, personChoice, removeEventDate, removeTimeOff } from "../../edits/dayChanges";
import { dayHeading, editorShifts, eventsOfDay, shiftListLabel, shiftListValue, timeOffOfDay, timeOffRowText } from "./dayLists";
import { useRemoveFocus } from "../../fields/useRemoveFocus";
import { pressedOnScrollbar } from "./backdropPress";
import { keepTabInside } from "./dialogKeys";
import { EventForm, ShiftChoice, TimeOffForm } from "./DayFields";
import "./day.css";

export const SAVE_FAILED = "Could not save that change.";
// Rows of the time-off and event lists: the row's button takes the keyboard; after the last row, the
// field that adds to the list does.
const ROW_FOCUS = { controls: ":scope > .list-row > button", rowBefore: false };
const HELP =
  "A manual change beats the rotation and weekday rules. Time off still wins. Saved months are rebuilt when you edit a day.";

export function DayEditor({ date, onClose }: { date: string; onClose(): void }) {
  const { shown } = useSchedule();
  const day = shown?.days.find((candidate) => candidate.date === date);
  if (!day) return null;
  // Keyed by date, so the editor's own inputs start afresh for every date it is opened on.
  return <DayWindow key={date} day={day} onClose={onClose} />;
}

function DayWindow({ day, onClose }: { day: BuiltDay; onClose(): void }) {
  const { data, months, month, update } = useSchedule();
  const date = day.date;
  const ids = useId();
  const [error, setError] = useState<string | null>(null);
  const dialog = useRef<HTMLDivElement>(null);
  const close = useRef<HTMLButtonElement>(null);
  // A removed row hands the keyboard to the next row's button, else to the field that adds to its list.
  const timeOffFocus = useRemoveFocus<HTMLSelectElement>(ROW_FOCUS);
  const eventFocus = useRemoveFocus<HTMLInputElement>(ROW_FOCUS);

  // The keyboard starts inside the window; the frame makes the page behind it unreachable meanwhile.
  useLayoutEffect(() => {
    dialog.current?.focus();
  }, []);

  // Wherever the keyboard is while the window is open, Escape closes it and Tab goes round its controls.
  const latestClose = useRef(onClose);
  useLayoutEffect(() => {
    latestClose.current = onClose;
  });
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        latestClose.current();
      } else if (dialog.current !== null) {
        keepTabInside(event, dialog.current);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  // A control that had the keyboard and went away otherwise leaves it on Close, never on the page.
  useLayoutEffect(() => {
    if (document.activeElement === document.body) close.current?.focus();
  });

  const showPeopleBy = data.settings.showPeopleBy;
  // Every shift's list offers the same people; the options are made again only when their labels change.
  const choices = useMemo(
    () => data.people.filter((person) => person.active).map((person) => [personChoice(person.id), personLabel(person, showPeopleBy)] as const),
    [data.people, showPeopleBy],
  );
  const choicesKey = useMemo(() => JSON.stringify(choices), [choices]);
  const peopleOptions = useMemo(
    () =>
      choices.map(([value, label]) => (
        <option key={value} value={value}>
          {label}
        </option>
      )),
    [choicesKey],
  );
  // The day's own changes and time off (all that timeOffOfDay reads), found once per edit of their
  // lists rather than once per shift on every render.
  const dayOverrides = useMemo(() => data.overrides.filter((override) => override.date === date), [data.overrides, date]);
  const dayTimeOff = useMemo(() => timeOffOfDay(data, date), [data.timeOff, date]);

  async function change(mutator: (draft: Dataset) => void) {
    setError(null);
    const rebuildMonth = months[month] !== undefined ? month : undefined;
    try {
      await update(mutator, { rebuildMonth });
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : SAVE_FAILED);
    }
  }

  // The fields call the latest render's change through handlers that stay the same, so a choice draws
  // again only the fields whose label or value it changed.
  const latest = useRef({ change, day });
  useLayoutEffect(() => {
    latest.current = { change, day };
  });
  const onChoose = useCallback((shiftId: number, choice: string) => {
    const { change: apply, day: shown } = latest.current;
    void apply((draft) => chooseForShift(draft, shown, shiftId, choice));
  }, []);
  const onAddTimeOff = useCallback(
    (personId: number, typeId: number, through: string) => {
      void latest.current.change((draft) => addTimeOff(draft, date, personId, typeId, through));
    },
    [date],
  );
  const onAddEvent = useCallback(
    (title: string) => {
      void latest.current.change((draft) => addOneTimeEvent(draft, date, title));
    },
    [date],
  );

  const headingId = `${ids}-heading`;
  return (
    <div
      className="modal-back"
      onMouseDown={(event) => {
        // The backdrop scrolls a long day; dragging its scroll bar must not close the editor.
        if (!pressedOnScrollbar(event.currentTarget, event.clientX, event.clientY)) onClose();
      }}
    >
      <div
        ref={dialog}
        className="modal stack day-editor"
        role="dialog"
        aria-modal="true"
        aria-labelledby={headingId}
        tabIndex={-1}
        onMouseDown={(event) => event.stopPropagation()}
      >
        <header className="day-editor-head">
          <h2 id={headingId}>{dayHeading(day)}</h2>
          <button ref={close} type="button" className="ghost" onClick={onClose}>
            Close
          </button>
        </header>
        <p className="help">{HELP}</p>
        {error !== null && <p className="error-text">{error}</p>}

        {editorShifts(data.shifts).map((shift) => (
          <ShiftChoice
            key={shift.id}
            id={`${ids}-shift-${shift.id}`}
            label={shiftListLabel(shift, day)}
            value={shiftListValue(dayOverrides, date, shift.id)}
            shiftId={shift.id}
            peopleOptions={peopleOptions}
            onChoose={onChoose}
          />
        ))}

        <h3>Time off this day</h3>
        <div>
          {dayTimeOff.map((entry, i) => (
            <div className="list-row" key={entry.id}>
              <span>{timeOffRowText(data, entry)}</span>
              <button
                type="button"
                className="danger"
                onClick={timeOffFocus.onRemove(i, () => void change((draft) => removeTimeOff(draft, entry.id)))}
              >
                Remove
              </button>
            </div>
          ))}
        </div>
        <TimeOffForm
          ids={ids}
          date={date}
          peopleOptions={peopleOptions}
          types={data.timeOffTypes}
          onAdd={onAddTimeOff}
          personRef={timeOffFocus.add}
        />

        <h3>Events</h3>
        <div>
          {eventsOfDay(data, date).map((event, i) => (
            <div className="list-row" key={event.id}>
              <span>{event.title}</span>
              <button
                type="button"
                className="ghost"
                onClick={eventFocus.onRemove(i, () => void change((draft) => removeEventDate(draft, event.id, date)))}
              >
                Remove this date
              </button>
            </div>
          ))}
        </div>
        <EventForm ids={ids} onAdd={onAddEvent} titleRef={eventFocus.add} />

        {day.flags.length > 0 && (
          <>
            <h3>Flags</h3>
            <div>
              {day.flags.map((flag, i) => (
                <p className="help" key={i}>
                  {flag.message}
                </p>
              ))}
            </div>
          </>
        )}
      </div>
    </div>
  );
}
