// The Events screen.
export function EventsView() {
  return null;
}
