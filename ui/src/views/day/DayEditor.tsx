// The day editor: a modal over the layout for one date.
export function DayEditor(_props: { date: string; onClose(): void }) {
  return null;
}
