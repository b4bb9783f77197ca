// The "Shift" field of the assignment and weekday rule rows: every shift by code, "—" while none is chosen.
import { ChoiceField } from "../../fields";
import { useSchedule } from "../../state";

export function ShiftChoice({ shiftId, onChoose }: { shiftId: number | null; onChoose(shiftId: number): void }) {
  const { shifts } = useSchedule().data;
  const known = shifts.some((s) => s.id === shiftId);
  const choices = shifts.map((shift) => ({ value: String(shift.id), label: shift.code }));
  return (
    <ChoiceField label="Shift" value={known ? String(shiftId) : ""} choices={choices} onChoose={(id) => onChoose(Number(id))}>
      {!known && (
        <option value="" disabled>
          —
        </option>
      )}
    </ChoiceField>
  );
}
