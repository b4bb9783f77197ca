// Step 3: the people, with their IDs, names and kind of employment.
import { ChoiceField, EMPLOYMENT_CHOICES, InputField } from "../fields";
import { blankPerson, type WizardPerson } from "./answers";
import { removeAt, replaceAt } from "./lists";
import type { StepProps } from "./stepProps";
import { useRemoveFocus } from "../fields/useRemoveFocus";

const OFFERED_FIRST = " Part-timers are offered first when you fill an open slot.";

export function PeopleStep({ answers, change }: StepProps) {
  const { people } = answers;
  const { add, onRemove } = useRemoveFocus();
  const edit = (i: number, patch: Partial<WizardPerson>) =>
    change({ people: replaceAt(people, i, { ...people[i], ...patch }) });
  const prints =
    answers.showPeopleBy === "name" ? "Name is what prints. ID is optional." : "ID is what prints. Name is optional.";
  return (
    <>
      <h2 tabIndex={-1}>People</h2>
      <p className="help">{prints + OFFERED_FIRST}</p>
      {people.map((row, i) => (
        <div className="row" key={i}>
          <InputField label="ID" type="text" value={row.id} onText={(id) => edit(i, { id })} />
          <InputField label="Name" size="grow" type="text" value={row.name} onText={(name) => edit(i, { name })} />
          <ChoiceField
            label="Type"
            value={row.employment}
            choices={EMPLOYMENT_CHOICES}
            onChoose={(employment) => edit(i, { employment })}
          />
          <button type="button" className="danger" onClick={onRemove(i, () => change({ people: removeAt(people, i) }))}>
            Remove
          </button>
        </div>
      ))}
      <div>
        <button ref={add} type="button" className="ghost" onClick={() => change({ people: [...people, blankPerson("full")] })}>
          Add person
        </button>
      </div>
    </>
  );
}
