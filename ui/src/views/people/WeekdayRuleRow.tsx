// One weekday rule of the person editor: weekday, kind, shift while it always works, dates and Remove.
import { WeekdayField } from "../../fields/WeekdayField";
import type { WeekdayRule } from "../../engine/types";
import { ChoiceField, DateField, NO_END, NO_START, RULE_KIND_CHOICES } from "../../fields";
import { useWrite } from "../../state";
import { ShiftChoice } from "./ShiftChoice";

export function WeekdayRuleRow({ rule }: { rule: WeekdayRule }) {
  const queue = useWrite();

  const write = (changes: Partial<WeekdayRule>) =>
    queue((d) => {
      const target = d.weekdayRules.find((r) => r.id === rule.id);
      if (target) Object.assign(target, changes);
    });

  const remove = () =>
    queue((d) => {
      d.weekdayRules = d.weekdayRules.filter((r) => r.id !== rule.id);
    });

  return (
    <div className="row assignment-row">
      <WeekdayField value={rule.weekday} onChange={(weekday) => write({ weekday })} />
      <ChoiceField label="Kind" value={rule.kind} choices={RULE_KIND_CHOICES} onChoose={(kind) => write({ kind })} />
      {rule.kind === "always_works" && <ShiftChoice shiftId={rule.shiftId} onChoose={(shiftId) => write({ shiftId })} />}
      <DateField label="From" value={rule.effectiveFrom} emptyText={NO_START} onText={(effectiveFrom) => write({ effectiveFrom })} />
      <DateField
        label="To"
        value={rule.effectiveTo ?? ""}
        emptyText={NO_END}
        onText={(to) => write({ effectiveTo: to === "" ? null : to })}
      />
      <button type="button" className="danger" onClick={remove}>
        Remove
      </button>
    </div>
  );
}
