// The day editor: a modal over the layout for one date, where every choice is one queued update.
import { useId, useMemo, useState } from "react";
import type { BuiltDay, Dataset } from "../../engine/types";
import { Field } from "../../fields";
import { useSchedule } from "../../state";
import { personLabel } from "../../edits/records";
import {
  AUTO_CHOICE,
  OPEN_CHOICE,
  addOneTimeEvent,
  addTimeOff,
  chooseForShift,
  personChoice,
  personOfChoice,
  removeEventDate,
  removeTimeOff,
} from "../../edits/dayChanges";
import { dayHeading, editorShifts, eventsOfDay, shiftListLabel, shiftListValue, timeOffOfDay, timeOffRowText } from "./dayLists";
import { pressedOnScrollbar } from "./backdropPress";
import "./day.css";

export const SAVE_FAILED = "Could not save that change.";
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
  const [eventTitle, setEventTitle] = useState("");
  const [offPerson, setOffPerson] = useState("");
  const [offType, setOffType] = useState(() => (data.timeOffTypes.length > 0 ? String(data.timeOffTypes[0].id) : ""));
  const [through, setThrough] = useState(date);
  const [error, setError] = useState<string | null>(null);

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

  function addEvent() {
    const title = eventTitle;
    setEventTitle("");
    void change((draft) => addOneTimeEvent(draft, date, title));
  }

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
        className="modal stack day-editor"
        role="dialog"
        aria-modal="true"
        aria-labelledby={headingId}
        onMouseDown={(event) => event.stopPropagation()}
      >
        <header className="day-editor-head">
          <h2 id={headingId}>{dayHeading(day)}</h2>
          <button type="button" className="ghost" onClick={onClose}>
            Close
          </button>
        </header>
        <p className="help">{HELP}</p>
        {error !== null && <p className="error-text">{error}</p>}

        {editorShifts(data.shifts).map((shift) => {
          const id = `${ids}-shift-${shift.id}`;
          return (
            <Field key={shift.id} label={shiftListLabel(shift, day)} htmlFor={id}>
              <select
                id={id}
                value={shiftListValue(dayOverrides, date, shift.id)}
                onChange={(event) => {
                  const choice = event.target.value;
                  void change((draft) => chooseForShift(draft, day, shift.id, choice));
                }}
              >
                <option value={AUTO_CHOICE}>From rotation and rules</option>
                <option value={OPEN_CHOICE}>Open</option>
                {peopleOptions}
              </select>
            </Field>
          );
        })}

        <h3>Time off this day</h3>
        <div>
          {dayTimeOff.map((entry) => (
            <div className="list-row" key={entry.id}>
              <span>{timeOffRowText(data, entry)}</span>
              <button type="button" className="danger" onClick={() => void change((draft) => removeTimeOff(draft, entry.id))}>
                Remove
              </button>
            </div>
          ))}
        </div>
        <div className="row">
          <Field label="Person" htmlFor={`${ids}-off-person`}>
            <select id={`${ids}-off-person`} value={offPerson} onChange={(event) => setOffPerson(event.target.value)}>
              <option value="">Choose</option>
              {peopleOptions}
            </select>
          </Field>
          <Field label="Type" htmlFor={`${ids}-off-type`}>
            <select id={`${ids}-off-type`} value={offType} onChange={(event) => setOffType(event.target.value)}>
              {data.timeOffTypes.map((type) => (
                <option key={type.id} value={String(type.id)}>
                  {type.printLabel}
                </option>
              ))}
            </select>
          </Field>
          <Field label="Through" htmlFor={`${ids}-through`}>
            <input
              id={`${ids}-through`}
              type="date"
              min={date}
              value={through}
              onChange={(event) => setThrough(event.target.value)}
            />
          </Field>
          <button
            type="button"
            className="ghost"
            disabled={offPerson === ""}
            onClick={() => {
              const personId = personOfChoice(offPerson);
              const typeId = offType === "" ? 0 : Number(offType);
              void change((draft) => addTimeOff(draft, date, personId, typeId, through));
            }}
          >
            Add time off
          </button>
        </div>

        <h3>Events</h3>
        <div>
          {eventsOfDay(data, date).map((event) => (
            <div className="list-row" key={event.id}>
              <span>{event.title}</span>
              <button type="button" className="ghost" onClick={() => void change((draft) => removeEventDate(draft, event.id, date))}>
                Remove this date
              </button>
            </div>
          ))}
        </div>
        <div className="row">
          <Field label="One-time event" size="grow" htmlFor={`${ids}-event`}>
            <input
              id={`${ids}-event`}
              type="text"
              placeholder="Training"
              value={eventTitle}
              onChange={(event) => setEventTitle(event.target.value)}
            />
          </Field>
          <button type="button" className="ghost" disabled={eventTitle.trim() === ""} onClick={addEvent}>
            Add event
          </button>
        </div>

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
