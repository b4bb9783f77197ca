// Picks the storage adapter: the host inside the installed program, local storage in a plain browser.
import { BrowserStorage } from "./BrowserStorage";
import { DesktopStorage } from "./DesktopStorage";
import type { StorageAdapter } from "./storageAdapter";

export type { SaveDatasetOptions, StorageAdapter } from "./storageAdapter";

/** True when the shell's page bridge is present, that is inside the installed program. */
export function isDesktop(): boolean {
  return typeof window !== "undefined" && (window as { __DOVANTA_IPC__?: unknown }).__DOVANTA_IPC__ != null;
}

export function createStorage(): StorageAdapter {
  return isDesktop() ? new DesktopStorage() : new BrowserStorage();
}
