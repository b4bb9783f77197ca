// The Events screen: add one-time or repeating calendar events, list them and delete them.
import { useState } from "react";
import { shortWeekdayNames } from "../../engine";
import type { Recurrence } from "../../engine/types";
import { useSchedule } from "../../state";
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

const WEEKDAY_TOGGLES = shortWeekdayNames.map((label, value) => ({ value, label }));
const NTH_TOGGLES = NTH_CHOICES.map(({ nth, label }) => ({ value: nth, label }));

export function EventsView() {
  const { data, update } = useSchedule();
  const [form, setForm] = useState<EventForm>(FIRST_EVENT_FORM);
  const set = (change: Partial<EventForm>) => setForm((f) => ({ ...f, ...change }));

  function add() {
    if (!canAddEvent(form)) return;
    void update((d) => {
      d.events.push(newEvent(d.events, form));
    }).catch(() => undefined);
    set({ title: "" });
  }

  function remove(id: number) {
    void update((d) => deleteEvent(d, id)).catch(() => undefined);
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
            <label className="field grow">
              Title
              <input type="text" value={form.title} onChange={(e) => set({ title: e.target.value })} />
            </label>
            <label className="field">
              Starts
              <input type="date" value={form.start} onChange={(e) => set({ start: e.target.value })} />
            </label>
            <label className="field">
              Ends
              <input type="date" value={form.end} onChange={(e) => set({ end: e.target.value })} />
            </label>
            <label className="field">
              Bold
              <input type="checkbox" checked={form.bold} onChange={(e) => set({ bold: e.target.checked })} />
            </label>
          </div>
          <div className="row">
            <label className="field">
              Repeats
              <select value={form.recurrence} onChange={(e) => set({ recurrence: e.target.value as Recurrence })}>
                {REPEAT_CHOICES.map(({ recurrence, label }) => (
                  <option key={recurrence} value={recurrence}>
                    {label}
                  </option>
                ))}
              </select>
            </label>
            {form.recurrence === "every_n_weeks" && (
              <label className="field">
                Every N weeks
                <input
                  type="number"
                  min={1}
                  step={1}
                  value={form.everyWeeks}
                  aria-invalid={!everyWeeksWritable(form)}
                  onChange={(e) => set({ everyWeeks: e.target.value === "" ? 0 : Number(e.target.value) })}
                />
              </label>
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
          <div>
            <button type="button" className="primary" disabled={!canAddEvent(form)} onClick={add}>
              Add event
            </button>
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
