// A labelled date box that hands its text ("YYYY-MM-DD", or empty) to onText.
import { useContext, type InputHTMLAttributes } from "react";
import { PlatformContext } from "../platform/PlatformContext";
import { Field, type FieldFrame } from "./Field";
import { TypedDateField } from "./TypedDateField";

/** What an empty date box of an open-ended range says: the range has no start or no end there. */
export const NO_START = "No start";
export const NO_END = "No end";

type DateAttributes = Omit<InputHTMLAttributes<HTMLInputElement>, "onChange" | "size" | "children" | "type" | "value">;
type DateFieldProps = FieldFrame & DateAttributes & { value: string; onText(text: string): void; emptyText?: string };

/**
 * In the program's own window the engine's date box cannot take a date typed as digits (it stays on the
 * month and drops the rest), so there the box is a text box in the locale's date form (TypedDateField).
 * Elsewhere it is the engine's date box. Empty and not being typed into, either shows nothing, or
 * `emptyText` where an empty date means something ("No end"): the engines' own face of an empty date box
 * differs, and WebKitGTK's is today's date in grey, which reads as a date that is set. With `id` the
 * label names the box by its id (see Field). Every other prop is the box's own.
 */
export function DateField(props: DateFieldProps) {
  const typed = useContext(PlatformContext)?.mode === "desktop";
  return typed ? <TypedDateField {...props} /> : <EngineDateField {...props} />;
}

/** The engine's own date box; while it has the focus its fields show as usual. */
function EngineDateField({ label, size, value, onText, emptyText, id, ...input }: DateFieldProps) {
  return (
    <Field label={label} size={size} htmlFor={id}>
      <span className="date-box" data-empty={value === "" ? "" : undefined} data-empty-text={emptyText}>
        <input {...input} id={id} type="date" value={value} onChange={(event) => onText(event.target.value)} />
      </span>
    </Field>
  );
}
