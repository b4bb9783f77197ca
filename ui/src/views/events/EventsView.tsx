// The Events screen: add one-time or repeating calendar events, list them and delete them.
import { useId, useRef, useState } from "react";
import { shortWeekdayNames } from "../../engine";
import { CheckField, ChoiceField, DateField, InputField, NO_END, useKeepFocus } from "../../fields";
import { useSchedule, useWrite } from "../../state";
import { WeekdayField } from "../../fields/WeekdayField";
import {
  canAddEvent,
  deleteEvent,
  eventSummary,
  everyWeeksWritable,
  FIRST_EVENT_FORM,
  newEvent,
  NTH_CHOICES,
  REPEAT_CHOICES,
  toggled,
  type EventForm,
} from "../../edits/eventRecords";
import "./events.css";

/** A row of toggle buttons; chosen values are drawn as primary buttons. */
function ToggleRow({ choices, chosen, onToggle }: {
  choices: readonly { value: number; label: string }[];
  chosen: readonly number[];
  onToggle(value: number): void;
}) {
  return (
    <div className="cluster">
      {choices.map(({ value, label }) => {
        const on = chosen.includes(value);
        return (
          <button key={value} type="button" className={on ? "primary" : "ghost"} aria-pressed={on} onClick={() => onToggle(value)}>
            {label}
          </button>
        );
      })}
    </div>
  );
}

/** Said under Add event while Starts is empty. */
export const NO_START_DATE = "Choose a start date.";

const WEEKDAY_TOGGLES = shortWeekdayNames.map((label, value) => ({ value, label }));
const REPEATS = REPEAT_CHOICES.map(({ recurrence, label }) => ({ value: recurrence, label }));
const NTH_TOGGLES = NTH_CHOICES.map(({ nth, label }) => ({ value: nth, label }));

export function EventsView() {
  const { data } = useSchedule();
  const write = useWrite();
  const [form, setForm] = useState<EventForm>(FIRST_EVENT_FORM);
  const set = (change: Partial<EventForm>) => setForm((f) => ({ ...f, ...change }));
  const missingId = useId();
  // Add event empties the title, which disables it: the keyboard goes to the title for the next event.
  const keep = useKeepFocus();
  const title = useRef<HTMLInputElement>(null);

  function add() {
    if (!canAddEvent(form)) return;
    write((d) => {
      d.events.push(newEvent(d.events, form));
    });
    set({ title: "" });
  }

  function remove(id: number) {
    write((d) => deleteEvent(d, id));
  }

  return (
    <>
      <header className="topbar">
        <h1>Events</h1>
      </header>
      <div className="page">
        <div className="card stack">
          <p className="help">Events print in bold under the shift lines. Training belongs here. It never takes anyone off a shift.</p>
          <div className="row">
            <InputField ref={title} label="Title" size="grow" type="text" value={form.title} onText={(text) => set({ title: text })} />
            <DateField label="Starts" value={form.start} onText={(start) => set({ start })} />
            <DateField label="Ends" value={form.end} emptyText={NO_END} onText={(end) => set({ end })} />
            <CheckField label="Bold" checked={form.bold} onCheck={(bold) => set({ bold })} />
          </div>
          <div className="row">
            <ChoiceField label="Repeats" value={form.recurrence} choices={REPEATS} onChoose={(recurrence) => set({ recurrence })} />
            {form.recurrence === "every_n_weeks" && (
              <InputField
                label="Every N weeks"
                type="number"
                min={1}
                step={1}
                value={form.everyWeeks}
                aria-invalid={!everyWeeksWritable(form)}
                onText={(text) => set({ everyWeeks: text === "" ? 0 : Number(text) })}
              />
            )}
            {form.recurrence === "monthly_nth_weekday" && (
              <WeekdayField value={form.monthWeekday} onChange={(monthWeekday) => set({ monthWeekday })} />
            )}
          </div>
          {form.recurrence === "weekly" && (
            <ToggleRow choices={WEEKDAY_TOGGLES} chosen={form.weekdays} onToggle={(day) => setForm((f) => ({ ...f, weekdays: toggled(f.weekdays, day) }))} />
          )}
          {form.recurrence === "monthly_nth_weekday" && (
            <ToggleRow choices={NTH_TOGGLES} chosen={form.nth} onToggle={(nth) => setForm((f) => ({ ...f, nth: toggled(f.nth, nth) }))} />
          )}
          {!everyWeeksWritable(form) && <p className="error-text">Every N weeks takes a whole number.</p>}
          <div className="cluster">
            <button
              type="button"
              className="primary"
              disabled={!canAddEvent(form)}
              aria-describedby={form.start === "" ? missingId : undefined}
              onClick={(event) => keep(event, add, () => title.current)}
            >
              Add event
            </button>
            {form.start === "" && (
              <span className="help" id={missingId}>
                {NO_START_DATE}
              </span>
            )}
          </div>
          <div>
            {data.events.length === 0 && <p className="help">No events yet.</p>}
            {data.events.map((event) => (
              <div key={event.id} className="list-row">
                <div className="event-text">
                  <strong>{event.title}</strong>
                  <div className="help">{eventSummary(event)}</div>
                </div>
                <button type="button" className="ghost" onClick={() => remove(event.id)}>
                  Delete
                </button>
              </div>
            ))}
          </div>
        </div>
      </div>
    </>
  );
}
