// The page's root: the platform chosen at start, the application state over its storage, and the frame.
import type { PlatformPort } from "./platform/PlatformPort";
import { PlatformContext } from "./platform/PlatformContext";
import { ScheduleProvider } from "./state";
import { AppShell } from "./views/AppShell";

export function App({ platform }: { platform: PlatformPort }) {
  return (
    <PlatformContext.Provider value={platform}>
      <ScheduleProvider storage={platform.storage}>
        <AppShell />
      </ScheduleProvider>
    </PlatformContext.Provider>
  );
}
