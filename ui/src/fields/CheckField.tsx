// A labelled check box that hands its new state to onCheck.
import { Field, type FieldFrame } from "./Field";

export function CheckField({ label, size, checked, onCheck }: FieldFrame & { checked: boolean; onCheck(on: boolean): void }) {
  return (
    <Field label={label} size={size}>
      <input type="checkbox" checked={checked} onChange={(event) => onCheck(event.target.checked)} />
    </Field>
  );
}
