// Step 1: the subtitle, the paper and how people print.
import { ChoiceField, InputField, SHOW_PEOPLE_BY_CHOICES } from "../fields";
import type { StepProps } from "./stepProps";

const PAPER_CHOICES = [
  { value: "letter", label: "US Letter" },
  { value: "legal", label: "US Legal" },
];

export function OrganizationStep({ answers, change }: StepProps) {
  return (
    <>
      <h2 tabIndex={-1}>What should the page say?</h2>
      <p className="help">The title is the month and year. The subtitle prints underneath it in italics.</p>
      <InputField label="Subtitle" type="text" value={answers.subtitle} onText={(subtitle) => change({ subtitle })} />
      <ChoiceField label="Paper" value={answers.paper} choices={PAPER_CHOICES} onChoose={(paper) => change({ paper })} />
      <ChoiceField
        label="Show people on the schedule by"
        value={answers.showPeopleBy}
        choices={SHOW_PEOPLE_BY_CHOICES}
        onChoose={(showPeopleBy) => change({ showPeopleBy })}
      />
    </>
  );
}
