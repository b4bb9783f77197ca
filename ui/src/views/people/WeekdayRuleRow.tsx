// One weekday rule of the person editor: weekday, kind, shift while it always works, dates and Remove.
import { WeekdayField } from "../../fields/WeekdayField";
import type { WeekdayRule, WeekdayRuleKind } from "../../engine/types";
import { useSchedule } from "../../state";
import { ShiftChoice } from "./ShiftChoice";

const KINDS: { value: WeekdayRuleKind; label: string }[] = [
  { value: "always_works", label: "Always works" },
  { value: "always_off", label: "Always off" },
];

export function WeekdayRuleRow({ rule }: { rule: WeekdayRule }) {
  const { update } = useSchedule();

  const write = (changes: Partial<WeekdayRule>) =>
    void update((d) => {
      const target = d.weekdayRules.find((r) => r.id === rule.id);
      if (target) Object.assign(target, changes);
    });

  const remove = () =>
    void update((d) => {
      d.weekdayRules = d.weekdayRules.filter((r) => r.id !== rule.id);
    });

  return (
    <div className="row assignment-row">
      <WeekdayField value={rule.weekday} onChange={(weekday) => write({ weekday })} />
      <label className="field">
        Kind
        <select value={rule.kind} onChange={(e) => write({ kind: e.target.value as WeekdayRuleKind })}>
          {KINDS.map((kind) => (
            <option key={kind.value} value={kind.value}>
              {kind.label}
            </option>
          ))}
        </select>
      </label>
      {rule.kind === "always_works" && <ShiftChoice shiftId={rule.shiftId} onChoose={(shiftId) => write({ shiftId })} />}
      <label className="field">
        From
        <input type="date" value={rule.effectiveFrom} onChange={(e) => write({ effectiveFrom: e.target.value })} />
      </label>
      <label className="field">
        To
        <input
          type="date"
          value={rule.effectiveTo ?? ""}
          onChange={(e) => write({ effectiveTo: e.target.value === "" ? null : e.target.value })}
        />
      </label>
      <button type="button" className="danger" onClick={remove}>
        Remove
      </button>
    </div>
  );
}
