// The reminder, in the month view, that the last copy outside this PC is overdue.
export function ReminderBanner() {
  return null;
}
