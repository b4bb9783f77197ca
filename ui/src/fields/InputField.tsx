// A labelled text, date or number box that hands its text to onText.
import type { InputHTMLAttributes, Ref } from "react";
import { Field, type FieldFrame } from "./Field";

type InputAttributes = Omit<InputHTMLAttributes<HTMLInputElement>, "onChange" | "size" | "children">;

/** Every other prop (type, value, placeholder, min, onBlur, aria-invalid, ref, ...) is the box's own. */
export function InputField({
  label,
  size,
  onText,
  ...input
}: FieldFrame & InputAttributes & { ref?: Ref<HTMLInputElement>; onText(text: string): void }) {
  return (
    <Field label={label} size={size}>
      <input {...input} onChange={(event) => onText(event.target.value)} />
    </Field>
  );
}
