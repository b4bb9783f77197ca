// The Shifts and rotations screen.
import { useState, type FormEvent } from "react";
import { InputField } from "../../fields";
import { useSchedule, useWrite } from "../../state";
import { RotationsCard } from "./RotationsCard";
import { ShiftGroup } from "./ShiftGroup";
import { firstSelectedShift, newShift } from "../../edits/shiftRules";
import "./shifts.css";

// The Shifts and rotations screen: the shifts staffed every day, in print order, and the rotations people follow.
export function ShiftsView() {
  const { data } = useSchedule();
  const write = useWrite();
  const [code, setCode] = useState("");
  const [selectedId, setSelectedId] = useState<number | null>(() => firstSelectedShift(data.shifts));
  const active = data.shifts.filter((shift) => shift.active);
  const inactive = data.shifts.filter((shift) => !shift.active);

  function addShift(event: FormEvent) {
    event.preventDefault();
    const shift = newShift(data.shifts, code);
    if (!shift) return;
    write((draft) => void draft.shifts.push(shift));
    setSelectedId(shift.id);
    setCode("");
  }

  return (
    <>
      <header className="topbar">
        <h1>Shifts and rotations</h1>
      </header>
      <div className="page stack shifts-view">
        <div className="card stack">
          <h2>Shifts</h2>
          <p className="help">Print order is top to bottom on each day. Times are optional and do not print.</p>
          <form className="row" onSubmit={addShift}>
            <InputField label="Code" value={code} placeholder="A" onText={setCode} />
            <button type="submit" className="primary">
              Add shift
            </button>
          </form>
          <ShiftGroup shifts={active} selectedId={selectedId} onSelect={setSelectedId} showHeading={inactive.length > 0} heading="Active" />
          {inactive.length > 0 && (
            <ShiftGroup shifts={inactive} selectedId={selectedId} onSelect={setSelectedId} showHeading heading="Inactive" />
          )}
          {data.shifts.length === 0 && <p className="help">No shifts yet. Add one, then assign people to it.</p>}
        </div>
        <RotationsCard />
      </div>
    </>
  );
}
