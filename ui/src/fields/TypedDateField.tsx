// A labelled date box that takes a date typed as text, in the locale's form (12/28/2026), and hands the
// stored form ("YYYY-MM-DD", or empty) to onText. The engine's calendar is a button away.
import { useId, useRef, useState, type InputHTMLAttributes } from "react";
import { dateHint, dateText, pageDateForm, readDateText } from "./dateText";
import { Field, type FieldFrame } from "./Field";

export const PICK_DATE = "Choose a date";

/** What the box says when it is left with a text that is no date: the text itself and the form it takes. */
export function notADate(typed: string, hint: string): string {
  return `“${typed}” is not a date: type ${hint}.`;
}

/** The box's text while it is typed in, and the stored date it was typed against. */
interface Draft {
  text: string;
  basis: string;
}

type TextAttributes = Omit<InputHTMLAttributes<HTMLInputElement>, "onChange" | "size" | "children" | "type" | "value">;

/**
 * Each change of the text that reads as a date (or empties the box) stores it at once; a text that is
 * no date yet stores nothing. While the stored date is the one typed against, the box shows the text as
 * typed, else the stored date. Left with a text that is no date, the box shows the stored date again and
 * says, until the next change, what was typed and the form to type. Empty and at rest it shows nothing, or `emptyText`; while
 * it has the focus, the form to type. `min` and `max` bound the calendar; every other prop is the text
 * box's own.
 */
export function TypedDateField({
  label,
  size,
  id,
  value,
  onText,
  emptyText,
  min,
  max,
  onFocus,
  onBlur,
  ...input
}: FieldFrame & TextAttributes & { value: string; onText(text: string): void; emptyText?: string }) {
  const form = pageDateForm();
  const hint = dateHint(form);
  const ownId = useId();
  const boxId = id ?? `${ownId}-date`;
  const messageId = `${ownId}-message`;
  const [draft, setDraft] = useState<Draft | null>(null);
  const [focused, setFocused] = useState(false);
  const [refused, setRefused] = useState<string | null>(null);
  const calendar = useRef<HTMLInputElement>(null);
  const shown = draft !== null && draft.basis === value ? draft.text : dateText(value, form);

  function store(date: string) {
    if (date !== value) onText(date);
  }

  function typed(text: string) {
    setRefused(null);
    const reading = readDateText(text, form);
    const writes = reading.kind === "date" ? reading.date : reading.kind === "empty" ? "" : null;
    setDraft({ text, basis: writes ?? value });
    if (writes !== null) store(writes);
  }

  function left() {
    if (draft !== null && draft.basis === value && readDateText(draft.text, form).kind === "invalid") setRefused(draft.text.trim());
    setDraft(null);
    setFocused(false);
  }

  function openCalendar() {
    try {
      calendar.current?.showPicker();
    } catch {
      // The engine shows its calendar only for a press of the planner's own.
    }
  }

  return (
    <Field label={label} size={size} htmlFor={boxId}>
      {/* Above the box, so that the boxes of a row of fields, which align at their bottom, stay in line. */}
      {refused !== null && (
        <span className="error-text date-message" id={messageId}>
          {notADate(refused, hint)}
        </span>
      )}
      <span className="date-box typed-date">
        <input
          {...input}
          id={boxId}
          type="text"
          autoComplete="off"
          spellCheck={false}
          value={shown}
          placeholder={focused ? hint : (emptyText ?? "")}
          aria-invalid={refused !== null || undefined}
          aria-describedby={refused !== null ? messageId : undefined}
          onChange={(event) => typed(event.target.value)}
          onFocus={(event) => {
            setFocused(true);
            onFocus?.(event);
          }}
          onBlur={(event) => {
            left();
            onBlur?.(event);
          }}
        />
        <input
          ref={calendar}
          className="date-calendar"
          type="date"
          tabIndex={-1}
          aria-hidden="true"
          value={value}
          min={min}
          max={max}
          onChange={(event) => {
            setRefused(null);
            setDraft(null);
            store(event.target.value);
          }}
        />
        <button type="button" className="date-pick" tabIndex={-1} aria-label={PICK_DATE} title={PICK_DATE} onClick={openCalendar}>
          <svg viewBox="0 0 16 16" width="16" height="16" aria-hidden="true">
            <rect x="1.5" y="2.5" width="13" height="12" rx="1.5" fill="none" stroke="currentColor" />
            <path d="M1.5 6.5h13M5 1v3M11 1v3" stroke="currentColor" />
          </svg>
        </button>
      </span>
    </Field>
  );
}
