// A labelled date box that hands its text ("YYYY-MM-DD", or empty) to onText.
import type { InputHTMLAttributes } from "react";
import { Field, type FieldFrame } from "./Field";

/** What an empty date box of an open-ended range says: the range has no start or no end there. */
export const NO_START = "No start";
export const NO_END = "No end";

type DateAttributes = Omit<InputHTMLAttributes<HTMLInputElement>, "onChange" | "size" | "children" | "type" | "value">;

/**
 * Empty and not being typed into, the box shows nothing, or `emptyText` where an empty date means something
 * ("No end"): the engines' own face of an empty date box differs, and WebKitGTK's is today's date in grey,
 * which reads as a date that is set. While it has the focus the engine's own fields show as usual. With
 * `id` the label names the box by its id (see Field). Every other prop is the box's own.
 */
export function DateField({
  label,
  size,
  value,
  onText,
  emptyText,
  id,
  ...input
}: FieldFrame & DateAttributes & { value: string; onText(text: string): void; emptyText?: string }) {
  return (
    <Field label={label} size={size} htmlFor={id}>
      <span className="date-box" data-empty={value === "" ? "" : undefined} data-empty-text={emptyText}>
        <input {...input} id={id} type="date" value={value} onChange={(event) => onText(event.target.value)} />
      </span>
    </Field>
  );
}
