// One assignment of the person editor: rotation menu, shift, phase, crew, dates and Remove.
import type { Assignment } from "../../engine/types";
import { DateField, InputField, NO_END } from "../../fields";
import { useSchedule, useWrite } from "../../state";
import {
  anchorForNewRotation,
  patchAssignment,
  resolveRotationOption,
  rotationOptions,
  type AssignmentChanges,
  type RotationOption,
} from "../../edits/assignmentRules";
import { PhaseBox } from "./PhaseBox";
import { RotationMenu } from "./RotationMenu";
import { ShiftChoice } from "./ShiftChoice";

export function AssignmentRow({ assignment }: { assignment: Assignment }) {
  const { data } = useSchedule();
  const write = useWrite();
  const options = rotationOptions(data.rotations);
  const current = options.find((o) => o.rotationId === assignment.rotationId) ?? options[0];

  const patch = (changes: AssignmentChanges) => write((d) => patchAssignment(d, assignment.id, changes));

  const choose = (option: RotationOption) =>
    write((d) => {
      const own = d.assignments.find((a) => a.id === assignment.id) ?? assignment;
      const resolved = resolveRotationOption(d.rotations, option, anchorForNewRotation(d.rotations, own));
      d.rotations = resolved.rotations;
      patchAssignment(d, assignment.id, { rotationId: resolved.rotationId });
    });

  const remove = () =>
    write((d) => {
      d.assignments = d.assignments.filter((a) => a.id !== assignment.id);
    });

  return (
    <div className="row assignment-row">
      <div className="field">
        <span>Rotation</span>
        <RotationMenu options={options} current={current} onChoose={choose} />
      </div>
      <ShiftChoice shiftId={assignment.shiftId} onChoose={(shiftId) => patch({ shiftId })} />
      <PhaseBox phase={assignment.phase} onPhase={(phase) => patch({ phase })} />
      <InputField
        label="Crew"
        type="text"
        value={assignment.crewLabel ?? ""}
        onText={(crew) => patch({ crewLabel: crew === "" ? null : crew })}
      />
      <DateField label="From" value={assignment.effectiveFrom} onText={(effectiveFrom) => patch({ effectiveFrom })} />
      <DateField label="To" value={assignment.effectiveTo ?? ""} emptyText={NO_END} onText={(effectiveTo) => patch({ effectiveTo })} />
      <button type="button" className="danger" onClick={remove}>
        Remove
      </button>
    </div>
  );
}
