// The crew and shift of every full-timer who has a person key.
import { ChoiceField } from "../fields";
import { nonBlankCodes, personKey, personTitle, type WizardChoice } from "./answers";
import { ShiftCodeField } from "./ShiftCodeField";
import type { StepProps } from "./stepProps";

export function FullTimerChoices({ answers, change }: StepProps) {
  const { crews, assigned } = answers;
  const codes = nonBlankCodes(answers.shifts);
  const crewChoices = crews.map((crew) => ({ value: crew.label, label: crew.label === "" ? "(unnamed)" : crew.label }));
  const rows = answers.people.filter((row) => row.employment === "full" && personKey(row) !== "");

  /**
   * What a row shows: its stored choice, where a crew or code that no longer exists reads as the first
   * one, as the choice box shows it; so changing one half keeps the other half the user can see.
   */
  function shownChoice(key: string): WizardChoice {
    const stored = Object.hasOwn(assigned, key) ? assigned[key] : undefined;
    const firstCrew = crews[0]?.label ?? "";
    const firstCode = codes[0] ?? "";
    if (stored === undefined) return { crew: firstCrew, shift: firstCode };
    return {
      crew: crews.some((c) => c.label === stored.crew) ? stored.crew : firstCrew,
      shift: codes.includes(stored.shift) ? stored.shift : firstCode,
    };
  }

  const choose = (key: string, patch: Partial<WizardChoice>) =>
    change({ assigned: { ...assigned, [key]: { ...shownChoice(key), ...patch } } });

  return (
    <>
      <h3>Assign full-timers</h3>
      {rows.map((row, i) => {
        const key = personKey(row);
        const shown = shownChoice(key);
        return (
          <div className="row assignment-row" key={i}>
            <b className="wizard-person">{personTitle(row)}</b>
            <ChoiceField label="Crew" value={shown.crew} choices={crewChoices} onChoose={(crew) => choose(key, { crew })} />
            <ShiftCodeField codes={codes} value={shown.shift} onChange={(shift) => choose(key, { shift })} />
          </div>
        );
      })}
    </>
  );
}
