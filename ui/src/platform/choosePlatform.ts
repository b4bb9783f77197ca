// Chooses the page's platform once at start: the installed program's inside it, the browser preview's elsewhere.
import { browserPlatform } from "./browserPlatform";
import { desktopPlatform } from "./desktopPlatform";
import type { PlatformPort } from "./PlatformPort";

/** True when the shell's page bridge is present, that is inside the installed program. */
export function isDesktop(): boolean {
  return typeof window !== "undefined" && (window as { __DOVANTA_IPC__?: unknown }).__DOVANTA_IPC__ != null;
}

export function choosePlatform(): PlatformPort {
  return isDesktop() ? desktopPlatform() : browserPlatform();
}
