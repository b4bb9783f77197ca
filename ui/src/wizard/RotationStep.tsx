// Step 4: the pattern, its start date and crews, then the full-timers' crews and the weekday rules.
import { rotationPresets } from "../engine";
import { crewsForPreset } from "./answers";
import { FullTimerChoices } from "./FullTimerChoices";
import { replaceAt } from "./lists";
import { PhaseInput } from "./PhaseInput";
import type { StepProps } from "./stepProps";
import { WeekdayRuleRows } from "./WeekdayRuleRows";

export function RotationStep({ answers, change }: StepProps) {
  const { crews } = answers;
  const preset = rotationPresets.find((p) => p.id === answers.presetId) ?? rotationPresets[0];
  return (
    <>
      <h2>Rotation and crews</h2>
      <label className="field">
        Pattern
        <select
          value={answers.presetId}
          onChange={(e) => change({ presetId: e.target.value, crews: crewsForPreset(e.target.value) })}
        >
          {rotationPresets.map((p) => (
            <option key={p.id} value={p.id}>
              {p.name}
            </option>
          ))}
        </select>
      </label>
      <p className="help">{preset.blurb}</p>
      <label className="field">
        Start date (day 1 of the cycle)
        <input type="date" value={answers.anchor} onChange={(e) => change({ anchor: e.target.value })} />
      </label>
      <p className="help">
        Phase: which day of the cycle this person starts on; use it to offset crews. For 2-2-3 (Pitman), one crew uses
        0 and the other uses 7.
      </p>
      {crews.map((crew, i) => (
        <div className="row" key={i}>
          <label className="field">
            Crew
            <input
              type="text"
              value={crew.label}
              onChange={(e) => change({ crews: replaceAt(crews, i, { ...crew, label: e.target.value }) })}
            />
          </label>
          <label className="field">
            Phase
            <PhaseInput value={crew.phase} onChange={(phase) => change({ crews: replaceAt(crews, i, { ...crew, phase }) })} />
          </label>
        </div>
      ))}
      <div>
        <button type="button" className="ghost" onClick={() => change({ crews: [...crews, { label: "", phase: 0 }] })}>
          Add crew
        </button>
      </div>
      <FullTimerChoices answers={answers} change={change} />
      <WeekdayRuleRows answers={answers} change={change} />
    </>
  );
}
