// The reminder, in the month view, that the last copy outside this PC is overdue.
import { useSchedule } from "../state";
import { offpcReminderDue } from "./offpcReminder";
import "./backup.css";

export function ReminderBanner() {
  const { data, today, bannerDismissed, dismissBanner, setView } = useSchedule();
  if (bannerDismissed || !data.settings.wizardDone || !offpcReminderDue(data, today)) return null;
  const last = data.settings.lastOffpcBackupAt;
  const when = last ? `was ${last.slice(0, 10)}` : "has not been made yet";
  return (
    <div className="banner">
      <p>The last backup outside this PC {when}. Copy the schedule to a USB drive or OneDrive folder.</p>
      <div className="cluster">
        <button type="button" className="primary" onClick={() => setView("settings")}>
          Back up
        </button>
        <button type="button" className="ghost" onClick={dismissBanner}>
          Dismiss
        </button>
      </div>
    </div>
  );
}
