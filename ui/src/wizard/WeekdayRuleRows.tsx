// Optional weekday rules: a person who always works, or is always off, on one weekday.
import { WeekdayField } from "../fields/WeekdayField";
import { ChoiceField, RULE_KIND_CHOICES } from "../fields";
import { nonBlankCodes, personKey, personTitle, type WizardRule } from "./answers";
import { removeAt, replaceAt } from "./lists";
import { ShiftCodeField } from "./ShiftCodeField";
import type { StepProps } from "./stepProps";
import { useRemoveFocus } from "../fields/useRemoveFocus";

const WEDNESDAY = 3;

export function WeekdayRuleRows({ answers, change }: StepProps) {
  const { rules } = answers;
  const { add, onRemove } = useRemoveFocus();
  const codes = nonBlankCodes(answers.shifts);
  const keyed = answers.people.filter((row) => personKey(row) !== "");
  const people = keyed.map((row) => ({ value: personKey(row), label: personTitle(row) }));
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
          <ChoiceField label="Person" value={rule.id} choices={people} onChoose={(id) => edit(i, { id })} />
          <ChoiceField label="Rule" value={rule.kind} choices={RULE_KIND_CHOICES} onChoose={(kind) => edit(i, { kind })} />
          <WeekdayField value={rule.weekday} onChange={(weekday) => edit(i, { weekday })} />
          {rule.kind === "always_works" && (
            <ShiftCodeField codes={codes} value={rule.shift} onChange={(shift) => edit(i, { shift })} />
          )}
          <button type="button" className="danger" onClick={onRemove(i, () => change({ rules: removeAt(rules, i) }))}>
            Remove
          </button>
        </div>
      ))}
      <div>
        <button ref={add} type="button" className="ghost" onClick={addRule}>
          Add rule
        </button>
      </div>
    </>
  );
}
