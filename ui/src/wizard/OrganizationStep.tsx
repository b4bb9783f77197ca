// Step 1: the subtitle, the paper and how people print.
import type { ShowPeopleBy } from "./answers";
import type { StepProps } from "./stepProps";

export function OrganizationStep({ answers, change }: StepProps) {
  return (
    <>
      <h2>What should the page say?</h2>
      <p className="help">The title is the month and year. The subtitle prints underneath it in italics.</p>
      <label className="field">
        Subtitle
        <input type="text" value={answers.subtitle} onChange={(e) => change({ subtitle: e.target.value })} />
      </label>
      <label className="field">
        Paper
        <select value={answers.paper} onChange={(e) => change({ paper: e.target.value })}>
          <option value="letter">US Letter</option>
          <option value="legal">US Legal</option>
        </select>
      </label>
      <label className="field">
        Show people on the schedule by
        <select
          value={answers.showPeopleBy}
          onChange={(e) => change({ showPeopleBy: e.target.value as ShowPeopleBy })}
        >
          <option value="name">Name</option>
          <option value="id">ID</option>
        </select>
      </label>
    </>
  );
}
