// The editor of one rotation on the Shifts and rotations screen.
import { useRef } from "react";
import type { Rotation } from "../../engine/types";
import { DateField, InputField, useNumberDraft } from "../../fields";
import { useSchedule, useWrite } from "../../state";
import { PHASE_HELP } from "../people/phaseHelp";
import {
  cycleLengthFromInput,
  deleteRotation,
  MAX_CYCLE_DAYS,
  MIN_CYCLE_DAYS,
  peopleOnRotation,
  resizePattern,
  rotationInUseText,
  togglePatternDay,
} from "../../edits/rotationRules";

const PATTERN_HINT = `Dark days are work days. ${PHASE_HELP} For 2-2-3 (Pitman), one crew uses 0 and the other uses 7.`;

// The editor of one rotation: name, start date, length, work days and the guarded delete.
export function RotationEditor({
  rotation,
  focusName = false,
  onDeleted,
}: {
  rotation: Rotation;
  /** The Name box takes the focus when the editor opens (a rotation just made). */
  focusName?: boolean;
  onDeleted?(): void;
}) {
  const { data } = useSchedule();
  const write = useWrite();
  const edit = (change: (target: Rotation) => void) =>
    write((draft) => {
      const target = draft.rotations.find((r) => r.id === rotation.id);
      if (target) change(target);
    });

  // The Length box shows what is typed while it stands for the stored length; each keystroke
  // resizes the pattern as it stood when the box was entered, so typing "1" on the way to "14"
  // does not wipe the work days.
  const length = useNumberDraft(rotation.cycleLengthDays);
  const lengthBase = useRef<string | null>(null);
  const leaveLength = () => {
    length.leave();
    lengthBase.current = null;
  };

  const people = peopleOnRotation(data.assignments, rotation.id);
  const title = rotation.name.trim();

  async function remove() {
    const question = `Delete ${title || "this rotation"}? No one is assigned to it.`;
    if (!(await Promise.resolve(window.confirm(question)))) return;
    write((draft) => void deleteRotation(draft, rotation.id));
    onDeleted?.();
  }

  return (
    <div className="editor-section stack">
      <h2>Editing: {title || "Untitled rotation"}</h2>
      <div className="row">
        <InputField
          label="Name"
          size="grow"
          value={rotation.name}
          autoFocus={focusName}
          onText={(name) => edit((target) => (target.name = name))}
        />
        <DateField
          label="Start date (day 1 of the cycle)"
          value={rotation.anchorDate}
          onText={(date) => {
            if (date !== "") edit((target) => (target.anchorDate = date));
          }}
        />
        <InputField
          label="Length (1–56 days)"
          size="short"
          type="number"
          min={MIN_CYCLE_DAYS}
          max={MAX_CYCLE_DAYS}
          value={length.shown}
          onFocus={leaveLength}
          onBlur={leaveLength}
          onText={(typed) => {
            const n = cycleLengthFromInput(typed);
            length.typed(typed, n);
            const base = (lengthBase.current ??= rotation.pattern);
            edit((target) => {
              target.cycleLengthDays = n;
              target.pattern = resizePattern(base, n);
            });
          }}
        />
      </div>
      <div className="pattern" role="group" aria-label="Work days">
        {Array.from(rotation.pattern, (day, index) => (
          <button
            key={index}
            type="button"
            className={day === "1" ? "on" : undefined}
            aria-pressed={day === "1"}
            onClick={() => edit((target) => (target.pattern = togglePatternDay(target.pattern, index)))}
          >
            {index + 1}
          </button>
        ))}
      </div>
      <p className="help">{PATTERN_HINT}</p>
      {people === 0 ? (
        <div>
          <button type="button" className="danger" onClick={() => void remove()}>
            Delete rotation
          </button>
        </div>
      ) : (
        <p className="help">{rotationInUseText(people)}</p>
      )}
    </div>
  );
}
