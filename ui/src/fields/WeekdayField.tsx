// A labelled choice of the seven weekdays, Sunday (0) to Saturday (6).
import { weekdayNames } from "../engine";

export function WeekdayField({ value, onChange }: { value: number; onChange(weekday: number): void }) {
  return (
    <label className="field">
      Weekday
      <select value={value} onChange={(e) => onChange(Number(e.target.value))}>
        {weekdayNames.map((name, day) => (
          <option key={day} value={day}>
            {name}
          </option>
        ))}
      </select>
    </label>
  );
}
