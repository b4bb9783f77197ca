// The People screen: the add form and roster on the left, the editor of the chosen person on the right.
import { memo, useState } from "react";
import type { Employment } from "../../engine/types";
import { ChoiceField, EMPLOYMENT_CHOICES, InputField } from "../../fields";
import { useSchedule, useWrite } from "../../state";
import { badgeShown } from "../../edits/records";
import "./people.css";
import { PersonEditor } from "./PersonEditor";
import { personToAdd, referencedPersonIds, rosterOrder } from "../../edits/personRules";

interface RosterRowProps {
  id: number;
  badge: string;
  name: string | null;
  employment: Employment;
  active: boolean;
  selected: boolean;
  onSelect(id: number): void;
}

// One roster line; drawn again only when its own values change, not on every edit of the dataset.
const RosterRow = memo(function RosterRow({ id, badge, name, employment, active, selected, onSelect }: RosterRowProps) {
  return (
    <tr className={selected ? "selected" : undefined} onClick={() => onSelect(id)}>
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

  const add = () => {
    const person = personToAdd(data.people, showPeopleBy, { id: idText, name: nameText, employment });
    if (!person) return;
    write((d) => {
      d.people.push(person);
    });
    setSelectedId(person.id);
    setIdText("");
    setNameText("");
  };

  const selected = data.people.find((p) => p.id === selectedId);
  const referenced = referencedPersonIds(data);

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
              {rosterOrder(data.people, showPeopleBy).map((person) => (
                <RosterRow
                  key={person.id}
                  id={person.id}
                  badge={person.badge}
                  name={person.name}
                  employment={person.employment}
                  active={person.active}
                  selected={person.id === selectedId}
                  onSelect={setSelectedId}
                />
              ))}
            </tbody>
          </table>
          {data.people.length === 0 && <p className="help">No one is on the roster yet.</p>}
        </div>
        <div className="card">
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
