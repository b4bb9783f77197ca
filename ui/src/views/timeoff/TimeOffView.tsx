// The Time off screen: enter a person's time off for a range of dates, list and remove entries, add kinds of time off.
import { useId, useState } from "react";
import { ChoiceField, DateField, InputField } from "../../fields";
import { useSchedule, useWrite } from "../../state";
import { personLabel } from "../../edits/records";
import { canAddTimeOff, datesText, entriesLatestFirst, newTimeOff, newTimeOffType } from "../../edits/timeOffRecords";
import "./timeoff.css";

/** Shown in a choice while nothing is chosen in it. */
const NONE_CHOSEN = "\u2014";

/** Which of the two dates Add still waits for, or null when both are there. */
export function missingDatesText(start: string, end: string): string | null {
  if (start === "" && end === "") return "Choose a start and an end date.";
  if (start === "") return "Choose a start date.";
  if (end === "") return "Choose an end date.";
  return null;
}

/** The id behind a choice's value; the empty value is the "nothing chosen" entry. */
const chosenId = (value: string): number | null => (value === "" ? null : Number(value));

export function TimeOffView() {
  const { data } = useSchedule();
  const write = useWrite();
  const showPeopleBy = data.settings.showPeopleBy;
  // The first person and type are taken once, when the screen opens; later only the user changes them.
  const [personId, setPersonId] = useState<number | null>(() => data.people[0]?.id ?? null);
  const [typeId, setTypeId] = useState<number | null>(() => data.timeOffTypes[0]?.id ?? null);
  const [start, setStart] = useState("");
  const [end, setEnd] = useState("");
  const [note, setNote] = useState("");
  const [code, setCode] = useState("");
  const [printLabel, setPrintLabel] = useState("");

  const form = { personId, typeId, start, end, note };
  const missingDates = missingDatesText(start, end);
  const missingId = useId();
  const peopleById = new Map(data.people.map((person) => [person.id, person]));
  const typesById = new Map(data.timeOffTypes.map((type) => [type.id, type]));

  function add() {
    if (personId === null || !canAddTimeOff(form)) return;
    write((d) => {
      d.timeOff.push(newTimeOff(d.timeOff, { ...form, personId }));
    });
    setNote("");
  }

  function remove(id: number) {
    write((d) => {
      const index = d.timeOff.findIndex((entry) => entry.id === id);
      if (index >= 0) d.timeOff.splice(index, 1);
    });
  }

  function addType() {
    if (newTimeOffType(data.timeOffTypes, code, printLabel) === null) return;
    write((d) => {
      const type = newTimeOffType(d.timeOffTypes, code, printLabel);
      if (type !== null) d.timeOffTypes.push(type);
    });
    setCode("");
    setPrintLabel("");
  }

  return (
    <>
      <header className="topbar">
        <h1>Time off</h1>
      </header>
      <div className="page stack">
        <div className="card stack">
          <p className="help">
            A person on time off is removed from every slot that day, and the label prints on every day of the range, even days
            they were not scheduled.
          </p>
          <div className="row">
            <ChoiceField
              label="Person"
              value={personId === null ? "" : String(personId)}
              choices={data.people.map((person) => ({ value: String(person.id), label: personLabel(person, showPeopleBy) }))}
              onChoose={(value) => setPersonId(chosenId(value))}
            >
              {personId === null && <option value="">{NONE_CHOSEN}</option>}
            </ChoiceField>
            <ChoiceField
              label="Type"
              value={typeId === null ? "" : String(typeId)}
              choices={data.timeOffTypes.map((type) => ({ value: String(type.id), label: type.printLabel }))}
              onChoose={(value) => setTypeId(chosenId(value))}
            >
              {typeId === null && <option value="">{NONE_CHOSEN}</option>}
            </ChoiceField>
            <DateField label="Start" value={start} onText={setStart} />
            <DateField label="End" value={end} onText={setEnd} />
            <InputField label="Note" size="grow" type="text" value={note} onText={setNote} />
            <button
              type="button"
              className="primary"
              disabled={!canAddTimeOff(form)}
              aria-describedby={missingDates === null ? undefined : missingId}
              onClick={add}
            >
              Add
            </button>
          </div>
          {missingDates !== null && (
            <p className="help" id={missingId}>
              {missingDates}
            </p>
          )}
          {data.timeOff.length === 0 && <p className="help">No time off entered.</p>}
          <table className="data">
            <thead>
              <tr>
                <th>Person</th>
                <th>Type</th>
                <th>Dates</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {entriesLatestFirst(data.timeOff).map((entry) => {
                const person = peopleById.get(entry.personId);
                return (
                  <tr key={entry.id}>
                    <td>{person ? personLabel(person, showPeopleBy) : entry.personId}</td>
                    <td>{typesById.get(entry.typeId)?.printLabel ?? ""}</td>
                    <td className="timeoff-dates">{datesText(entry)}</td>
                    <td>
                      <button type="button" className="ghost" onClick={() => remove(entry.id)}>
                        Remove
                      </button>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
        <div className="card stack">
          <h2>Types</h2>
          <div className="row">
            <InputField label="Code" type="text" placeholder="VAC" value={code} onText={setCode} />
            <InputField label="Print label" type="text" placeholder="VAC" value={printLabel} onText={setPrintLabel} />
            <button type="button" className="ghost" onClick={addType}>
              Add type
            </button>
          </div>
          <div className="cluster">
            {data.timeOffTypes.map((type) => (
              <span key={type.id} className="timeoff-type-chip">
                {`${type.code} \u2192 ${type.printLabel}`}
              </span>
            ))}
          </div>
        </div>
      </div>
    </>
  );
}
