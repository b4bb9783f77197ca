// The month screen (filled in shortly).
export function MonthView(_props: { onEditDay: (date: string) => void }) {
  return null;
}
