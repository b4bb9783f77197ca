// The open-slots panel beside the month grid (filled in shortly).
export function OpenSlotsPanel(_props: { onPlace: (date: string, shiftId: number, personId: number) => void }) {
  return null;
}
