// The rotations card of the Shifts and rotations screen.
import { useState } from "react";
import type { RotationPreset } from "../../engine";
import { useSchedule, useWrite } from "../../state";
import { RotationChooser } from "./RotationChooser";
import { RotationEditor } from "./RotationEditor";
import { newRotation, newRotationAnchor, peopleCountText, peopleOnRotation, rotationBlurb } from "../../edits/rotationRules";

// The rotations card: the list with people counts, the new-rotation chooser and the editor of the shown rotation.
export function RotationsCard() {
  const { data, today } = useSchedule();
  const write = useWrite();
  const [chosenId, setChosenId] = useState<number | null>(() => data.rotations[0]?.id ?? null);
  const [choosing, setChoosing] = useState(false);
  const shown = data.rotations.find((r) => r.id === chosenId) ?? data.rotations[0] ?? null;

  function create(preset: RotationPreset | null) {
    const rotation = newRotation(data.rotations, preset, newRotationAnchor(data.rotations, today));
    write((draft) => void draft.rotations.push(rotation));
    setChosenId(rotation.id);
    setChoosing(false);
  }

  return (
    <div className="card stack">
      <h2>Rotations</h2>
      <p className="help">Each person on a rotation follows that pattern from its start date.</p>
      {data.rotations.length > 0 ? (
        <div className="rotation-list">
          {data.rotations.map((rotation) => {
            const picked = rotation === shown;
            return (
              <button
                key={rotation.id}
                type="button"
                className={`rotation-item${picked ? " picked" : ""}`}
                aria-current={picked ? "true" : undefined}
                onClick={() => {
                  setChosenId(rotation.id);
                  setChoosing(false);
                }}
              >
                <span className="rotation-line">
                  <span className="name">{rotation.name}</span>
                  <span className="count">{peopleCountText(peopleOnRotation(data.assignments, rotation.id))}</span>
                </span>
                <span className="help">{rotationBlurb(rotation)}</span>
              </button>
            );
          })}
        </div>
      ) : (
        <p className="help">No rotations yet.</p>
      )}
      {choosing ? (
        <RotationChooser onPick={create} onCancel={() => setChoosing(false)} />
      ) : (
        <div>
          <button type="button" className="primary" onClick={() => setChoosing(true)}>
            New rotation
          </button>
        </div>
      )}
      {shown && !choosing && <RotationEditor key={shown.id} rotation={shown} />}
    </div>
  );
}
