// The flags of the shown month grouped by kind (filled in shortly).
export function ReviewView(_props: { onEditDay: (date: string) => void }) {
  return null;
}
