import { useState } from "react";
import { compareLabels, shortWeekdayNames, weekdayOf } from "../engine";
import type { Gap, Person } from "../engine/types";
import { useSchedule } from "../state";
import { personLabel } from "./helpers";

function slotKey(gap: Gap): string {
  return `${gap.date}|${gap.shiftId}`;
}

/** "Tue 03/10: B2": short weekday, month/day and the shift code. */
export function gapTitle(gap: Gap): string {
  return `${shortWeekdayNames[weekdayOf(gap.date)]} ${gap.date.slice(5).replace("-", "/")}: ${gap.shiftCode}`;
}

function sortedByLabel(people: Person[], showPeopleBy: string): Person[] {
  return people
    .map((person) => ({ person, label: personLabel(person, showPeopleBy) }))
    .sort((a, b) => compareLabels(a.label, b.label))
    .map(({ person }) => person);
}

// Every open slot of the shown month with a person picker and a Place button.
export function OpenSlotsPanel({ onPlace }: { onPlace: (date: string, shiftId: number, personId: number) => void }) {
  const { data, shown } = useSchedule();
  const [chosen, setChosen] = useState<Record<string, string>>({});
  if (!shown) return null;

  const showPeopleBy = data.settings.showPeopleBy;
  const active = data.people.filter((person) => person.active);
  const groups: [string, Person[]][] = [
    ["Part-time", sortedByLabel(active.filter((person) => person.employment === "part"), showPeopleBy)],
    ["Full-time", sortedByLabel(active.filter((person) => person.employment === "full"), showPeopleBy)],
  ];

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
            <div className="gap-row" key={key}>
              <strong>{gapTitle(gap)}</strong>
              <select
                aria-label="Fill with"
                value={personId}
                onChange={(event) => {
                  const value = event.target.value;
                  setChosen((before) => ({ ...before, [key]: value }));
                }}
              >
                <option value="">Choose a person</option>
                {groups.map(([label, people]) => (
                  <optgroup key={label} label={label}>
                    {people.map((person) => (
                      <option key={person.id} value={String(person.id)}>
                        {personLabel(person, showPeopleBy)}
                      </option>
                    ))}
                  </optgroup>
                ))}
              </select>
              <button
                type="button"
                className="primary"
                disabled={personId === ""}
                onClick={() => onPlace(gap.date, gap.shiftId, Number(personId))}
              >
                Place
              </button>
            </div>
          );
        })
      )}
    </aside>
  );
}
