// The People screen: the add form and roster on the left, the editor of the chosen person on the right.
import { memo, useState } from "react";
import type { Employment } from "../../engine/types";
import { useSchedule } from "../../state";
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
  const { data, update } = useSchedule();
  const showPeopleBy = data.settings.showPeopleBy;
  const [idText, setIdText] = useState("");
  const [nameText, setNameText] = useState("");
  const [employment, setEmployment] = useState<Employment>("full");
  const [selectedId, setSelectedId] = useState<number | null>(() => data.people[0]?.id ?? null);

  const add = () => {
    const person = personToAdd(data.people, showPeopleBy, { id: idText, name: nameText, employment });
    if (!person) return;
    void update((d) => {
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
            <label className="field">
              {showPeopleBy === "id" ? "ID (required)" : "ID"}
              <input type="text" value={idText} onChange={(e) => setIdText(e.target.value)} />
            </label>
            <label className="field grow">
              {showPeopleBy === "name" ? "Name (required)" : "Name"}
              <input type="text" value={nameText} onChange={(e) => setNameText(e.target.value)} />
            </label>
            <label className="field">
              Employment
              <select value={employment} onChange={(e) => setEmployment(e.target.value as Employment)}>
                <option value="full">Full-time</option>
                <option value="part">Part-time</option>
              </select>
            </label>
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
