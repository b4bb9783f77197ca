// A number field for a crew's phase that keeps what is being typed ("-", "") while the answer holds a whole number.
import { useNumberDraft } from "../fields";
import { readPhase } from "./answers";

export function PhaseInput({ value, onChange }: { value: number; onChange(phase: number): void }) {
  // Once the answer changes from outside (a new pattern resets the crews), it shows that.
  const draft = useNumberDraft(value);
  return (
    <input
      type="number"
      step={1}
      value={draft.shown}
      onChange={(e) => {
        const phase = readPhase(e.target.value);
        draft.typed(e.target.value, phase);
        if (phase !== null) onChange(phase);
      }}
    />
  );
}
