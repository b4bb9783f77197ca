// The day editor's fields, each drawn again only when what it shows changes: a choice in one shift's
// list leaves the other lists and the time-off and event fields as they are on the page.
import { memo, useLayoutEffect, useRef, useState, type ChangeEvent, type ReactNode, type RefObject } from "react";
import type { TimeOffType } from "../../engine/types";
import { DateField, Field } from "../../fields";
import { AUTO_CHOICE, OPEN_CHOICE, personOfChoice } from "../../edits/dayChanges";

const valueOf = (set: (value: string) => void) => (event: ChangeEvent<HTMLInputElement | HTMLSelectElement>) => set(event.target.value);

/** One shift's list: the rules, Open, or a person. */
export const ShiftChoice = memo(function ShiftChoice({
  id,
  label,
  value,
  shiftId,
  peopleOptions,
  onChoose,
}: {
  id: string;
  label: string;
  value: string;
  shiftId: number;
  peopleOptions: ReactNode;
  onChoose(shiftId: number, choice: string): void;
}) {
  return (
    <Field label={label} htmlFor={id}>
      <select id={id} value={value} onChange={(event) => onChoose(shiftId, event.target.value)}>
        <option value={AUTO_CHOICE}>From rotation and rules</option>
        <option value={OPEN_CHOICE}>Open</option>
        {peopleOptions}
      </select>
    </Field>
  );
});

/** Person, type and last day of new time off from the date, kept while the editor stays open. */
export const TimeOffForm = memo(function TimeOffForm({
  ids,
  date,
  peopleOptions,
  types,
  onAdd,
  personRef,
}: {
  ids: string;
  date: string;
  peopleOptions: ReactNode;
  types: readonly TimeOffType[];
  onAdd(personId: number, typeId: number, through: string): void;
  personRef: RefObject<HTMLSelectElement | null>;
}) {
  const [person, setPerson] = useState("");
  const [type, setType] = useState(() => (types.length > 0 ? String(types[0].id) : ""));
  const [through, setThrough] = useState(date);
  return (
    <div className="row">
      <Field label="Person" htmlFor={`${ids}-off-person`}>
        <select ref={personRef} id={`${ids}-off-person`} value={person} onChange={valueOf(setPerson)}>
          <option value="">Choose</option>
          {peopleOptions}
        </select>
      </Field>
      <Field label="Type" htmlFor={`${ids}-off-type`}>
        <select id={`${ids}-off-type`} value={type} onChange={valueOf(setType)}>
          {types.map((entry) => (
            <option key={entry.id} value={String(entry.id)}>
              {entry.printLabel}
            </option>
          ))}
        </select>
      </Field>
      <DateField label="Through" id={`${ids}-through`} min={date} value={through} onText={setThrough} />
      <button
        type="button"
        className="ghost"
        disabled={person === ""}
        onClick={() => onAdd(personOfChoice(person), type === "" ? 0 : Number(type), through)}
      >
        Add time off
      </button>
    </div>
  );
});

/**
 * The title of a one-time event on the date; emptied once added, which disables Add event, so the
 * keyboard goes back to the title for the next one.
 */
export const EventForm = memo(function EventForm({
  ids,
  onAdd,
  titleRef,
}: {
  ids: string;
  onAdd(title: string): void;
  titleRef: RefObject<HTMLInputElement | null>;
}) {
  const [title, setTitle] = useState("");
  // The new event's row above pushes the field down; once it is drawn, the field is brought back into sight.
  const added = useRef(false);
  useLayoutEffect(() => {
    if (!added.current) return;
    added.current = false;
    titleRef.current?.scrollIntoView?.({ block: "nearest" });
  });
  return (
    <div className="row">
      <Field label="One-time event" size="grow" htmlFor={`${ids}-event`}>
        <input ref={titleRef} id={`${ids}-event`} type="text" placeholder="Training" value={title} onChange={valueOf(setTitle)} />
      </Field>
      <button
        type="button"
        className="ghost"
        disabled={title.trim() === ""}
        onClick={() => {
          titleRef.current?.focus();
          added.current = true;
          setTitle("");
          onAdd(title);
        }}
      >
        Add event
      </button>
    </div>
  );
});
