// A labelled choice box of value/label pairs that hands the chosen value to onChoose.
import type { ReactNode } from "react";
import { Field, type FieldFrame } from "./Field";

export interface Choice<T extends string = string> {
  value: T;
  label: string;
}

interface ChoiceFieldProps<T extends string> extends FieldFrame {
  value: NoInfer<T> | "";
  choices: readonly Choice<T>[];
  onChoose(value: NoInfer<T>): void;
  /** Options shown before the choices, such as the entry shown while nothing is chosen. */
  children?: ReactNode;
}

export function ChoiceField<T extends string>({ label, size, value, choices, onChoose, children }: ChoiceFieldProps<T>) {
  return (
    <Field label={label} size={size}>
      <select value={value} onChange={(event) => onChoose(event.target.value as T)}>
        {children}
        {choices.map((choice, i) => (
          <option key={i} value={choice.value}>
            {choice.label}
          </option>
        ))}
      </select>
    </Field>
  );
}
