// The chosen person's fields, actions, assignments and weekday rules; every change is written at once.
import { useState } from "react";
import type { Person } from "../../engine/types";
import { ChoiceField, EMPLOYMENT_CHOICES, Field, InputField } from "../../fields";
import { useSchedule, useWrite } from "../../state";
import { badgeShown, badgeStored, personLabel } from "../../edits/records";
import { AssignmentRow } from "./AssignmentRow";
import { PHASE_HELP } from "./phaseHelp";
import { badgeTakenByOther, newAssignment, newWeekdayRule, personActions } from "../../edits/personRules";
import { WeekdayRuleRow } from "./WeekdayRuleRow";

interface PersonEditorProps {
  personId: number;
  referenced: boolean;
  onDeleted(): void;
}

export function PersonEditor({ personId, referenced, onDeleted }: PersonEditorProps) {
  const { data, today } = useSchedule();
  const queue = useWrite();
  // An ID that another person has would make the store refuse every later save of the dataset, so it
  // stays in the box, unsaved, until the text differs; the box shows the stored ID again when left.
  const [idText, setIdText] = useState<{ personId: number; text: string } | null>(null);
  const person = data.people.find((p) => p.id === personId);
  if (!person) return null;

  const write = (changes: Partial<Person>) =>
    queue((d) => {
      const target = d.people.find((p) => p.id === personId);
      if (target) Object.assign(target, changes);
    });

  const act = (id: "active" | "delete") => {
    if (id === "active") {
      write({ active: !person.active });
      return;
    }
    queue((d) => {
      d.people = d.people.filter((p) => p.id !== personId);
    });
    onDeleted();
  };

  const addAssignment = () =>
    queue((d) => {
      const assignment = newAssignment(d, personId, today);
      if (assignment) d.assignments.push(assignment);
    });

  const addWeekdayRule = () =>
    queue((d) => {
      d.weekdayRules.push(newWeekdayRule(d, personId, today));
    });

  const showPeopleBy = data.settings.showPeopleBy;
  const assignments = data.assignments.filter((a) => a.personId === personId);
  const rules = data.weekdayRules.filter((r) => r.personId === personId);
  const typedId = idText?.personId === personId ? idText.text : null;
  const typedIdTaken = typedId !== null && badgeTakenByOther(data.people, personId, badgeStored(personId, typedId));
  const duplicateBadge = typedIdTaken || badgeTakenByOther(data.people, personId, person.badge);

  return (
    <div className="stack person-editor">
      <h2>{personLabel(person, showPeopleBy)}</h2>
      <div className="row">
        <InputField
          label="ID"
          type="text"
          value={typedIdTaken ? typedId : badgeShown(person.badge)}
          aria-invalid={duplicateBadge}
          onText={(text) => {
            const badge = badgeStored(personId, text);
            setIdText({ personId, text });
            if (!badgeTakenByOther(data.people, personId, badge)) write({ badge });
          }}
          onBlur={() => setIdText(null)}
        />
        <InputField
          label="Name"
          size="grow"
          type="text"
          value={person.name ?? ""}
          onText={(name) => write({ name: name === "" ? null : name })}
        />
        <ChoiceField
          label="Employment"
          value={person.employment}
          choices={EMPLOYMENT_CHOICES}
          onChoose={(employment) => write({ employment })}
        />
      </div>
      {duplicateBadge && <p className="error-text">Another person has this ID.</p>}
      <Field label="Notes">
        <textarea value={person.notes ?? ""} onChange={(e) => write({ notes: e.target.value === "" ? null : e.target.value })} />
      </Field>
      <div className="cluster">
        {personActions(person.active, referenced).map((action) => (
          <button
            key={action.id}
            type="button"
            className={action.id === "delete" ? "danger" : "ghost"}
            onClick={() => act(action.id)}
          >
            {action.label}
          </button>
        ))}
      </div>
      <p className="help">Inactive people drop out of months you have not saved. Saved months keep the copy you built.</p>

      <section className="editor-section stack">
        <h2>Assignments</h2>
        <p className="help">Edits apply to unsaved and future months. Saved months keep the copy you built.</p>
        <p className="help">{PHASE_HELP}</p>
        {assignments.map((assignment) => (
          <AssignmentRow key={assignment.id} assignment={assignment} />
        ))}
        <div>
          <button type="button" className="ghost" onClick={addAssignment}>
            Add assignment
          </button>
        </div>
        {(data.rotations.length === 0 || data.shifts.length === 0) && (
          <p className="help">Add a shift and a rotation before assigning this person.</p>
        )}
      </section>

      <section className="editor-section stack">
        <h2>Weekday rules</h2>
        {rules.map((rule) => (
          <WeekdayRuleRow key={rule.id} rule={rule} />
        ))}
        <div>
          <button type="button" className="ghost" onClick={addWeekdayRule}>
            Add weekday rule
          </button>
        </div>
      </section>
    </div>
  );
}
