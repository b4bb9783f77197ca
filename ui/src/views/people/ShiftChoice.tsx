// The "Shift" field of the assignment and weekday rule rows: every shift by code, "—" while none is chosen.
import { useSchedule } from "../../state";

export function ShiftChoice({ shiftId, onChoose }: { shiftId: number | null; onChoose(shiftId: number): void }) {
  const { shifts } = useSchedule().data;
  const known = shifts.some((s) => s.id === shiftId);
  return (
    <label className="field">
      Shift
      <select value={known ? String(shiftId) : ""} onChange={(e) => onChoose(Number(e.target.value))}>
        {!known && (
          <option value="" disabled>
            —
          </option>
        )}
        {shifts.map((shift) => (
          <option key={shift.id} value={shift.id}>
            {shift.code}
          </option>
        ))}
      </select>
    </label>
  );
}
