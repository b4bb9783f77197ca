import { ScheduleProvider } from "./state";
import { AppShell } from "./views/AppShell";

export function App() {
  return (
    <ScheduleProvider>
      <AppShell />
    </ScheduleProvider>
  );
}
