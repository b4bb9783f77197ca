// The rotations card of the Shifts and rotations screen.
import { useLayoutEffect, useRef, useState } from "react";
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
  // The rotation just made, whose editor takes the keyboard as it opens.
  const [madeId, setMadeId] = useState<number | null>(null);
  const shown = data.rotations.find((r) => r.id === chosenId) ?? data.rotations[0] ?? null;

  // Where the keyboard goes when the control that had it goes away: the chooser that "New rotation"
  // opens, "New rotation" again after Cancel, the rotation list after a rotation was deleted.
  const card = useRef<HTMLDivElement>(null);
  const [focusTo, setFocusTo] = useState<"chooser" | "new" | "list" | null>(null);
  useLayoutEffect(() => {
    if (focusTo === null || card.current === null) return;
    setFocusTo(null);
    const target =
      focusTo === "chooser"
        ? card.current.querySelector<HTMLElement>(".chooser button")
        : focusTo === "list"
          ? (card.current.querySelector<HTMLElement>(".rotation-item.picked") ?? card.current.querySelector<HTMLElement>(".new-rotation"))
          : card.current.querySelector<HTMLElement>(".new-rotation");
    target?.focus();
  }, [focusTo]);

  function create(preset: RotationPreset | null) {
    const rotation = newRotation(data.rotations, preset, newRotationAnchor(data.rotations, today));
    write((draft) => void draft.rotations.push(rotation));
    setChosenId(rotation.id);
    setMadeId(rotation.id);
    setChoosing(false);
  }

  return (
    <div className="card stack" ref={card}>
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
                  setMadeId(null);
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
        <RotationChooser
          onPick={create}
          onCancel={() => {
            setChoosing(false);
            setFocusTo("new");
          }}
        />
      ) : (
        <div>
          <button
            type="button"
            className="primary new-rotation"
            onClick={() => {
              setChoosing(true);
              setMadeId(null);
              setFocusTo("chooser");
            }}
          >
            New rotation
          </button>
        </div>
      )}
      {shown && !choosing && (
        <RotationEditor key={shown.id} rotation={shown} focusName={shown.id === madeId} onDeleted={() => setFocusTo("list")} />
      )}
    </div>
  );
}
