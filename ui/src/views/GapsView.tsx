// The list of open slots of the shown month (filled in shortly).
export function GapsView() {
  return null;
}
