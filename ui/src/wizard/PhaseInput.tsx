// A number field for a crew's phase that keeps what is being typed ("-", "") while the answer holds a whole number.
import { useState } from "react";
import { readPhase } from "./answers";

export function PhaseInput({ value, onChange }: { value: number; onChange(phase: number): void }) {
  const [text, setText] = useState(String(value));
  // The answer changed from outside (a new pattern resets the crews): show it.
  const shown = readPhase(text) === value ? text : String(value);
  return (
    <input
      type="number"
      step={1}
      value={shown}
      onChange={(e) => {
        setText(e.target.value);
        onChange(readPhase(e.target.value));
      }}
    />
  );
}
