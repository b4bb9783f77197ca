// The People screen: the add form and roster on the left, the editor of the chosen person on the right.
import { memo, useCallback, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import type { Employment } from "../../engine/types";
import { ChoiceField, EMPLOYMENT_CHOICES, InputField } from "../../fields";
import { useSchedule, useWrite } from "../../state";
import { badgeShown } from "../../edits/records";
import "./people.css";
import { PersonEditor } from "./PersonEditor";
import { placeEditor } from "./placeEditor";
import { personToAdd, referencedPersonIds, rosterOrder } from "../../edits/personRules";

interface RosterRowProps {
  id: number;
  badge: string;
  name: string | null;
  employment: Employment;
  active: boolean;
  selected: boolean;
  /** The one row that Tab stops at; the arrow keys reach the others. */
  tabStop: boolean;
  onSelect(id: number): void;
}

/** Up, Down, Home and End move the keyboard along the roster's rows; the row taken is scrolled into sight. */
function moveAlongRoster(event: KeyboardEvent<HTMLTableRowElement>): boolean {
  const row = event.currentTarget;
  const rows = row.parentElement?.children;
  let to: Element | null | undefined = null;
  if (event.key === "ArrowDown") to = row.nextElementSibling;
  else if (event.key === "ArrowUp") to = row.previousElementSibling;
  else if (event.key === "Home") to = rows?.[0];
  else if (event.key === "End") to = rows?.[rows.length - 1];
  else return false;
  if (to instanceof HTMLElement) to.focus();
  return true;
}

// One roster line; drawn again only when its own values change, not on every edit of the dataset.
const RosterRow = memo(function RosterRow({ id, badge, name, employment, active, selected, tabStop, onSelect }: RosterRowProps) {
  return (
    <tr
      className={selected ? "selected" : undefined}
      tabIndex={tabStop ? 0 : -1}
      aria-selected={selected}
      onClick={() => onSelect(id)}
      onKeyDown={(event) => {
        if (event.target !== event.currentTarget) return;
        if (event.key === "Enter" || event.key === " ") onSelect(id);
        else if (!moveAlongRoster(event)) return;
        event.preventDefault();
      }}
    >
      <td>{badgeShown(badge) || "—"}</td>
      <td>{name ?? "—"}</td>
      <td>{employment === "full" ? "Full-time" : "Part-time"}</td>
      <td>{active ? "Active" : "Inactive"}</td>
    </tr>
  );
});

export function PeopleView() {
  const { data } = useSchedule();
  const write = useWrite();
  const showPeopleBy = data.settings.showPeopleBy;
  const [idText, setIdText] = useState("");
  const [nameText, setNameText] = useState("");
  const [employment, setEmployment] = useState<Employment>("full");
  const [selectedId, setSelectedId] = useState<number | null>(() => data.people[0]?.id ?? null);
  // A person chosen in the roster (or just added) brings the editor into sight: far down a long
  // roster it would otherwise be a page or more away (above it, or below it in a narrow window).
  // `reveal` is a new object for every choice, also of the person already chosen.
  const editorCard = useRef<HTMLDivElement>(null);
  const [reveal, setReveal] = useState<{ how: "chosen" | "added" } | null>(null);
  const choose = useCallback((id: number) => {
    setSelectedId(id);
    setReveal({ how: "chosen" });
  }, []);
  useLayoutEffect(() => {
    // An added person is seen from the add form: a narrow window is not scrolled away from it.
    if (reveal !== null && editorCard.current !== null) placeEditor(editorCard.current, reveal.how === "chosen");
  }, [reveal]);

  const add = () => {
    const person = personToAdd(data.people, showPeopleBy, { id: idText, name: nameText, employment });
    if (!person) return;
    write((d) => {
      d.people.push(person);
    });
    setSelectedId(person.id);
    setReveal({ how: "added" });
    setIdText("");
    setNameText("");
  };

  const selected = data.people.find((p) => p.id === selectedId);
  const referenced = referencedPersonIds(data);
  const roster = rosterOrder(data.people, showPeopleBy);
  const tabStopId = selected ? selected.id : roster[0]?.id;

  return (
    <section className="people-view">
      <header className="topbar">
        <h1>People</h1>
      </header>
      <div className="page split">
        <div className="card stack">
          <div className="row">
            <InputField label={showPeopleBy === "id" ? "ID (required)" : "ID"} type="text" value={idText} onText={setIdText} />
            <InputField
              label={showPeopleBy === "name" ? "Name (required)" : "Name"}
              size="grow"
              type="text"
              value={nameText}
              onText={setNameText}
            />
            <ChoiceField label="Employment" value={employment} choices={EMPLOYMENT_CHOICES} onChoose={setEmployment} />
            <button type="button" className="primary" onClick={add}>
              Add
            </button>
          </div>
          <table className="data roster">
            <thead>
              <tr>
                <th>ID</th>
                <th>Name</th>
                <th>Type</th>
                <th>Status</th>
              </tr>
            </thead>
            <tbody>
              {roster.map((person) => (
                <RosterRow
                  key={person.id}
                  id={person.id}
                  badge={person.badge}
                  name={person.name}
                  employment={person.employment}
                  active={person.active}
                  selected={person.id === selectedId}
                  tabStop={person.id === tabStopId}
                  onSelect={choose}
                />
              ))}
            </tbody>
          </table>
          {data.people.length === 0 && <p className="help">No one is on the roster yet.</p>}
        </div>
        <div className="card person-card" ref={editorCard}>
          {selected ? (
            <PersonEditor personId={selected.id} referenced={referenced.has(selected.id)} onDeleted={() => setSelectedId(null)} />
          ) : (
            <p className="help">Select a person to edit assignments and weekday rules. Dates are inclusive.</p>
          )}
        </div>
      </div>
    </section>
  );
}
