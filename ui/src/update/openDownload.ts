// Opening the download address in the system's browser, or a new tab in the preview.
import type { OpenerPort } from "../platform/PlatformPort";

/** A failure to open, or an address that may not be opened, is not reported. */
export async function openDownload(opener: OpenerPort, address: string): Promise<void> {
  try {
    await opener.openUrl(address);
  } catch {
    // nothing to show: the planner can press the button again
  }
}
