// The assignment row's "Phase" number box. Every whole number typed is written at once and an empty box writes 0.
// While the box has focus it keeps what is being typed: an emptied box stays empty (so that "-3" can be typed
// into it, not "0-3"), and text that is not yet a number (a lone "-", which the browser reports as empty with
// bad input) is kept on screen with nothing written. Leaving the box shows the stored phase again.
import { Field, useNumberDraft } from "../../fields";
import { phaseFromBox } from "../../edits/assignmentRules";

export function PhaseBox({ phase, onPhase }: { phase: number; onPhase(phase: number): void }) {
  // The typed text while it still stands for the stored phase; the stored phase once it changed elsewhere.
  // An empty text is shown as it is: the stored 0, or a partial entry that the browser keeps in the box.
  const draft = useNumberDraft(phase);
  return (
    <Field label="Phase">
      <input
        type="number"
        step={1}
        value={draft.shown}
        onChange={(e) => {
          if (e.target.validity.badInput) {
            draft.typed("", null);
            return;
          }
          const value = phaseFromBox(e.target.value);
          draft.typed(e.target.value, value);
          if (value !== null) onPhase(value);
        }}
        onBlur={draft.leave}
      />
    </Field>
  );
}
