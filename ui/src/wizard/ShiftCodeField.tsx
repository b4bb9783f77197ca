// The "Shift" choice of the non-blank codes, shared by the full-timer rows and the weekday rules.
import { ChoiceField } from "../fields";

export function ShiftCodeField({ codes, value, onChange }: { codes: readonly string[]; value: string; onChange(code: string): void }) {
  return <ChoiceField label="Shift" value={value} choices={codes.map((code) => ({ value: code, label: code }))} onChoose={onChange} />;
}
