// Step 4: the pattern, its start date and crews, then the full-timers' crews and the weekday rules.
import { rotationPresets } from "../engine";
import { ChoiceField, DateField, Field, InputField } from "../fields";
import { crewsForPreset } from "./answers";
import { FullTimerChoices } from "./FullTimerChoices";
import { replaceAt } from "./lists";
import { PhaseInput } from "./PhaseInput";
import type { StepProps } from "./stepProps";
import { WeekdayRuleRows } from "./WeekdayRuleRows";

const PATTERN_CHOICES = rotationPresets.map((preset) => ({ value: preset.id, label: preset.name }));

export function RotationStep({ answers, change }: StepProps) {
  const { crews } = answers;
  const preset = rotationPresets.find((p) => p.id === answers.presetId) ?? rotationPresets[0];
  return (
    <>
      <h2 tabIndex={-1}>Rotation and crews</h2>
      <ChoiceField
        label="Pattern"
        value={answers.presetId}
        choices={PATTERN_CHOICES}
        onChoose={(presetId) => change({ presetId, crews: crewsForPreset(presetId) })}
      />
      <p className="help">{preset.blurb}</p>
      <DateField
        label="Start date (day 1 of the cycle)"
        value={answers.anchor}
        onText={(anchor) => change({ anchor })}
      />
      <p className="help">
        Phase: which day of the cycle this person starts on; use it to offset crews. For 2-2-3 (Pitman), one crew uses
        0 and the other uses 7.
      </p>
      {crews.map((crew, i) => (
        <div className="row" key={i}>
          <InputField
            label="Crew"
            type="text"
            value={crew.label}
            onText={(label) => change({ crews: replaceAt(crews, i, { ...crew, label }) })}
          />
          <Field label="Phase">
            <PhaseInput value={crew.phase} onChange={(phase) => change({ crews: replaceAt(crews, i, { ...crew, phase }) })} />
          </Field>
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
