// Step 3: the people, with their IDs, names and kind of employment.
import type { Employment } from "../engine/types";
import { blankPerson, type WizardPerson } from "./answers";
import { removeAt, replaceAt } from "./lists";
import type { StepProps } from "./stepProps";

const OFFERED_FIRST = " Part-timers are offered first when you fill an open slot.";

export function PeopleStep({ answers, change }: StepProps) {
  const { people } = answers;
  const edit = (i: number, patch: Partial<WizardPerson>) =>
    change({ people: replaceAt(people, i, { ...people[i], ...patch }) });
  const prints =
    answers.showPeopleBy === "name" ? "Name is what prints. ID is optional." : "ID is what prints. Name is optional.";
  return (
    <>
      <h2>People</h2>
      <p className="help">{prints + OFFERED_FIRST}</p>
      {people.map((row, i) => (
        <div className="row" key={i}>
          <label className="field">
            ID
            <input type="text" value={row.id} onChange={(e) => edit(i, { id: e.target.value })} />
          </label>
          <label className="field grow">
            Name
            <input type="text" value={row.name} onChange={(e) => edit(i, { name: e.target.value })} />
          </label>
          <label className="field">
            Type
            <select value={row.employment} onChange={(e) => edit(i, { employment: e.target.value as Employment })}>
              <option value="full">Full-time</option>
              <option value="part">Part-time</option>
            </select>
          </label>
          <button type="button" className="danger" onClick={() => change({ people: removeAt(people, i) })}>
            Remove
          </button>
        </div>
      ))}
      <div>
        <button type="button" className="ghost" onClick={() => change({ people: [...people, blankPerson("full")] })}>
          Add person
        </button>
      </div>
    </>
  );
}
