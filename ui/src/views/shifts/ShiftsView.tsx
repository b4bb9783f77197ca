// The Shifts and rotations screen.
export function ShiftsView() {
  return null;
}
