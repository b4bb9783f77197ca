// One shift of the shift list, with its edit fields while it is selected.
import { useState } from "react";
import type { Shift } from "../../engine/types";
import { codeTaken, moveShift, shiftName, shiftTimesText, type MoveDirection } from "../../edits/shiftRules";
import { InputField, useKeepFocus } from "../../fields";
import { useSchedule, useWrite } from "../../state";

export interface ShiftRowProps {
  shift: Shift;
  selected: boolean;
  onSelect: (id: number) => void;
  canUp: boolean;
  canDown: boolean;
}

const CODE_TAKEN_TEXT = "Another shift already uses this code, so it is not saved.";

/** Writes one change into the shift with this id in the latest dataset. */
function useShiftEdit(id: number): (change: (shift: Shift) => void) => void {
  const write = useWrite();
  return (change) =>
    write((draft) => {
      const target = draft.shifts.find((shift) => shift.id === id);
      if (target) change(target);
    });
}

// One shift: a summary that selects it, its "Used in schedule" box and, while selected, its edit fields.
export function ShiftRow({ shift, selected, onSelect, canUp, canDown }: ShiftRowProps) {
  const edit = useShiftEdit(shift.id);
  const state = selected ? " picked" : shift.active ? "" : " inactive";
  return (
    <div className={`shift-row${state}`}>
      <button type="button" className="summary" aria-current={selected ? "true" : undefined} onClick={() => onSelect(shift.id)}>
        <span className="code">{shift.code || "—"}</span>
        <span className="name">{shiftName(shift)}</span>
        <span className="times">{shiftTimesText(shift)}</span>
        <span className={`pill ${shift.active ? "active" : "inactive"}`}>{shift.active ? "Active" : "Inactive"}</span>
      </button>
      <label className="used">
        <input
          type="checkbox"
          className="used-in-schedule"
          checked={shift.active}
          onChange={(event) => {
            const active = event.target.checked;
            edit((target) => (target.active = active));
          }}
        />
        Used in schedule
      </label>
      {selected && <ShiftFields shift={shift} canUp={canUp} canDown={canDown} />}
    </div>
  );
}

function ShiftFields({ shift, canUp, canDown }: { shift: Shift; canUp: boolean; canDown: boolean }) {
  const { data } = useSchedule();
  const write = useWrite();
  const edit = useShiftEdit(shift.id);
  // A code that another shift has would make every later save fail, so it stays in the box until it differs.
  const [codeText, setCodeText] = useState<string | null>(null);
  const codeClash = codeText !== null && codeTaken(data.shifts, codeText, shift.id);

  const move = (direction: MoveDirection) => write((draft) => void moveShift(draft.shifts, shift.id, direction));
  // A shift moved to the top or the bottom disables the button pressed: the other one takes the keyboard.
  const keep = useKeepFocus();
  const other = (control: HTMLElement) => (control.nextElementSibling ?? control.previousElementSibling) as HTMLElement | null;

  return (
    <div className="shift-fields stack">
      <div className="row">
        <InputField
          label="Code"
          size="short"
          value={codeText ?? shift.code}
          aria-invalid={codeClash || undefined}
          onText={(typed) => {
            setCodeText(typed);
            if (!codeTaken(data.shifts, typed, shift.id)) edit((target) => (target.code = typed));
          }}
          onBlur={() => setCodeText(null)}
        />
        <InputField label="Name" size="grow" value={shift.label ?? ""} onText={(typed) => textEdit(edit, "label", typed)} />
        <InputField
          label="Start"
          size="short"
          value={shift.startTime ?? ""}
          placeholder="07:00"
          onText={(typed) => textEdit(edit, "startTime", typed)}
        />
        <InputField
          label="End"
          size="short"
          value={shift.endTime ?? ""}
          placeholder="15:00"
          onText={(typed) => textEdit(edit, "endTime", typed)}
        />
        <button type="button" className="ghost" disabled={!canUp} onClick={(event) => keep(event, () => move("up"), other)}>
          Move up
        </button>
        <button type="button" className="ghost" disabled={!canDown} onClick={(event) => keep(event, () => move("down"), other)}>
          Move down
        </button>
      </div>
      {codeClash && <p className="error-text">{CODE_TAKEN_TEXT}</p>}
    </div>
  );
}

/** An optional text field: the text as typed, null when the box is empty. */
function textEdit(edit: (change: (shift: Shift) => void) => void, key: "label" | "startTime" | "endTime", typed: string) {
  edit((target) => (target[key] = typed === "" ? null : typed));
}
