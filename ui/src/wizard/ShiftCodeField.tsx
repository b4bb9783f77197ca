// The "Shift" choice of the non-blank codes, shared by the full-timer rows and the weekday rules.
export function ShiftCodeField({ codes, value, onChange }: { codes: readonly string[]; value: string; onChange(code: string): void }) {
  return (
    <label className="field">
      Shift
      <select value={value} onChange={(e) => onChange(e.target.value)}>
        {codes.map((code, i) => (
          <option key={i} value={code}>
            {code}
          </option>
        ))}
      </select>
    </label>
  );
}
