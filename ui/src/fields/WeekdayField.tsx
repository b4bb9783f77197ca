// A labelled choice of the seven weekdays, Sunday (0) to Saturday (6).
import { weekdayNames } from "../engine";
import { ChoiceField } from "./ChoiceField";

const WEEKDAY_CHOICES = weekdayNames.map((name, day) => ({ value: String(day), label: name }));

export function WeekdayField({ value, onChange }: { value: number; onChange(weekday: number): void }) {
  return <ChoiceField label="Weekday" value={String(value)} choices={WEEKDAY_CHOICES} onChoose={(day) => onChange(Number(day))} />;
}
