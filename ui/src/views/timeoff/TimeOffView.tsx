// The Time off screen.
export function TimeOffView() {
  return null;
}
