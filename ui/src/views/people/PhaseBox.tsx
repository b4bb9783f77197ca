// The assignment row's "Phase" number box. Every whole number typed is written at once and an empty box writes 0.
// While the box holds text that is not yet a number (a lone "-" on the way to "-3"), the browser reports it as
// empty with bad input; that text is kept on screen and nothing is written, since forcing the stored phase back
// into the box would make negative phases impossible to type. Leaving the box shows the stored phase again.
import { useState } from "react";
import { phaseFromBox } from "./assignmentRules";

export function PhaseBox({ phase, onPhase }: { phase: number; onPhase(phase: number): void }) {
  const [partial, setPartial] = useState(false);
  return (
    <label className="field">
      Phase
      <input
        type="number"
        step={1}
        value={partial ? "" : phase}
        onChange={(e) => {
          if (e.target.validity.badInput) {
            setPartial(true);
            return;
          }
          setPartial(false);
          const typed = phaseFromBox(e.target.value);
          if (typed !== null) onPhase(typed);
        }}
        onBlur={() => setPartial(false)}
      />
    </label>
  );
}
