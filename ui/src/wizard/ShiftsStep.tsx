// Step 2: the shift codes in print order.
import { InputField } from "../fields";
import { removeAt, replaceAt } from "./lists";
import type { StepProps } from "./stepProps";
import { useRemoveFocus } from "../fields/useRemoveFocus";

export function ShiftsStep({ answers, change }: StepProps) {
  const { shifts } = answers;
  const { add, onRemove } = useRemoveFocus();
  return (
    <>
      <h2 tabIndex={-1}>Shifts</h2>
      <p className="help">These print in this order on every day. The example is A, B, B2, C.</p>
      {shifts.map((code, i) => (
        <div className="row" key={i}>
          <InputField label="Code" type="text" value={code} onText={(text) => change({ shifts: replaceAt(shifts, i, text) })} />
          <button type="button" className="danger" onClick={onRemove(i, () => change({ shifts: removeAt(shifts, i) }))}>
            Remove
          </button>
        </div>
      ))}
      <div>
        <button ref={add} type="button" className="ghost" onClick={() => change({ shifts: [...shifts, ""] })}>
          Add shift
        </button>
      </div>
    </>
  );
}
