// Optional weekday rules: a person who always works, or is always off, on one weekday.
import { WeekdayField } from "../fields/WeekdayField";
import type { WeekdayRuleKind } from "../engine/types";
import { nonBlankCodes, personKey, personTitle, type WizardRule } from "./answers";
import { removeAt, replaceAt } from "./lists";
import { ShiftCodeField } from "./ShiftCodeField";
import type { StepProps } from "./stepProps";

const WEDNESDAY = 3;

export function WeekdayRuleRows({ answers, change }: StepProps) {
  const { rules } = answers;
  const codes = nonBlankCodes(answers.shifts);
  const keyed = answers.people.filter((row) => personKey(row) !== "");
  const edit = (i: number, patch: Partial<WizardRule>) => change({ rules: replaceAt(rules, i, { ...rules[i], ...patch }) });
  const addRule = () =>
    change({
      rules: [
        ...rules,
        { id: keyed[0] ? personKey(keyed[0]) : "", weekday: WEDNESDAY, kind: "always_works", shift: codes[0] ?? "" },
      ],
    });

  return (
    <>
      <h3>Weekday rules (optional)</h3>
      {rules.map((rule, i) => (
        <div className="row" key={i}>
          <label className="field">
            Person
            <select value={rule.id} onChange={(e) => edit(i, { id: e.target.value })}>
              {keyed.map((row, p) => (
                <option key={p} value={personKey(row)}>
                  {personTitle(row)}
                </option>
              ))}
            </select>
          </label>
          <label className="field">
            Rule
            <select value={rule.kind} onChange={(e) => edit(i, { kind: e.target.value as WeekdayRuleKind })}>
              <option value="always_works">Always works</option>
              <option value="always_off">Always off</option>
            </select>
          </label>
          <WeekdayField value={rule.weekday} onChange={(weekday) => edit(i, { weekday })} />
          {rule.kind === "always_works" && (
            <ShiftCodeField codes={codes} value={rule.shift} onChange={(shift) => edit(i, { shift })} />
          )}
          <button type="button" className="danger" onClick={() => change({ rules: removeAt(rules, i) })}>
            Remove
          </button>
        </div>
      ))}
      <div>
        <button type="button" className="ghost" onClick={addRule}>
          Add rule
        </button>
      </div>
    </>
  );
}
