// Fetching the update document through the platform's HTTP: the shell's plugin in the program, the browser's fetch in the preview.
import { constants } from "../constants";
import type { HttpPort } from "../platform/PlatformPort";
import { parseVersionInfo, type UpdateStatus } from "./versions";

declare global {
  interface Window {
    /** Read only while the page is driven by automation, so a test can serve the document itself. */
    __dovantaUpdateUrl?: unknown;
  }
}

/**
 * The update document's address. Under automation (navigator.webdriver) a test may put another
 * address into window.__dovantaUpdateUrl; the program's HTTP scope still refuses every address
 * that the run was not started with.
 */
export function updateUrl(): string {
  const override = typeof window === "undefined" ? undefined : window.__dovantaUpdateUrl;
  if (typeof navigator !== "undefined" && navigator.webdriver === true && typeof override === "string") return override;
  return constants.updateVersionUrl;
}

export function fetchVersionInfo(http: HttpPort): Promise<Response> {
  return http.get(updateUrl());
}

/** One check: a reply that is not OK, any failure to fetch or read it, or a document that does not qualify gives "error". */
export async function checkForUpdates(http: HttpPort): Promise<UpdateStatus> {
  try {
    const response = await fetchVersionInfo(http);
    if (!response.ok) return { status: "error" };
    return parseVersionInfo(await response.json());
  } catch {
    return { status: "error" };
  }
}
